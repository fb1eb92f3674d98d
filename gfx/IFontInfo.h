// Reading the few header values of a TrueType/OpenType font (or one face of a
// collection) that text layout needs. Every offset is checked against the size
// of the bytes: a truncated or hostile file is refused, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trellis::gfx {

class IFontInfo {
 public:
  // A view of `size` bytes (not copied); usable only when IsValid().
  IFontInfo(const void* data, size_t size, int faceIndex);
  virtual ~IFontInfo() = default;

  bool IsValid() const { return mData != nullptr; }
  // Start of the selected font inside the bytes; null when unusable.
  const uint8_t* GetData() const { return mData; }

  uint32_t GetHeadOffset() const { return mHeadLocation; }
  uint32_t GetNameOffset() const { return mNameLocation; }
  uint32_t GetHheaOffset() const { return mHheaLocation; }
  uint32_t GetFdscOffset() const { return mFdscLocation; }

  const std::string& GetFamily() const { return mFamily; }
  const std::string& GetStyle() const { return mStyle; }
  uint16_t GetMacStyle() const { return mMacStyle; }
  uint16_t GetUnitsPerEM() const { return mUnitsPerEM; }
  int16_t GetAscender() const { return mAscender; }
  int16_t GetDescender() const { return mDescender; }
  int16_t GetLineGap() const { return mLineGap; }
  int GetLineHeight() const { return int(mAscender) - int(mDescender) + int(mLineGap); }

 protected:
  // The UTF-8 text of the Windows / Unicode BMP / en-US name record `nameID`.
  std::string SearchFontString(int nameID) const;

 private:
  bool ReadTableDirectory(size_t fontStart);
  bool ReadHeaderValues();

  const uint8_t* mBytes = nullptr;  // all bytes (collection included)
  size_t mSize = 0;
  const uint8_t* mData = nullptr;
  uint32_t mHeadLocation = 0, mNameLocation = 0, mHheaLocation = 0, mFdscLocation = 0;
  uint32_t mNameLength = 0;
  std::string mFamily, mStyle;
  uint16_t mMacStyle = 0;
  uint16_t mUnitsPerEM = 0;
  int16_t mAscender = 0, mDescender = 0, mLineGap = 0;
};

// Holds the bytes so that they exist before IFontInfo looks at them.
struct IFontBytes {
  std::vector<uint8_t> bytes;
};

// An IFontInfo over its own copy of the bytes.
class IFontData : private IFontBytes, public IFontInfo {
 public:
  IFontData() : IFontInfo(nullptr, 0, 0) {}
  IFontData(const void* data, size_t size, int faceIndex)
      : IFontBytes{std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                        static_cast<const uint8_t*>(data) + (data ? size : 0))},
        IFontInfo(bytes.data(), bytes.size(), faceIndex),
        mFaceIdx(IFontInfo::IsValid() ? faceIndex : -1) {}
  IFontData(const IFontData&) = delete;
  IFontData& operator=(const IFontData&) = delete;

  // Usable: recognised bytes with a face (the face index is -1 when empty).
  bool IsValid() const { return IFontInfo::IsValid() && mFaceIdx >= 0; }
  size_t GetSize() const { return bytes.size(); }
  int GetFaceIdx() const { return mFaceIdx; }
  const uint8_t* Bytes() const { return bytes.data(); }

 private:
  int mFaceIdx = -1;
};

}  // namespace trellis::gfx
