// A font found and read by the platform, handed to the drawing backend, which
// takes a copy of its data and then lets it go.
#pragma once

#include <memory>

#include "gfx/IFontInfo.h"

namespace trellis::gfx {

class PlatformFont {
 public:
  explicit PlatformFont(bool isSystem) : mSystem(isSystem) {}
  virtual ~PlatformFont() = default;
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;

  // No native descriptor exists on this platform.
  virtual const void* GetDescriptor() { return nullptr; }
  virtual std::unique_ptr<IFontData> GetFontData() { return std::make_unique<IFontData>(); }
  bool IsSystem() const { return mSystem; }

 private:
  bool mSystem;
};

// A font whose bytes the platform has already read and checked.
class LinuxFont : public PlatformFont {
 public:
  explicit LinuxFont(std::unique_ptr<IFontData> data)
      : PlatformFont(false), mData(std::move(data)) {}

  std::unique_ptr<IFontData> GetFontData() override {
    if (!mData || !mData->IsValid()) return std::make_unique<IFontData>();
    return std::make_unique<IFontData>(mData->Bytes(), mData->GetSize(), mData->GetFaceIdx());
  }

 private:
  std::unique_ptr<IFontData> mData;
};

using PlatformFontPtr = std::unique_ptr<PlatformFont>;

}  // namespace trellis::gfx
