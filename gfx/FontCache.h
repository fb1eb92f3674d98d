// The process-wide cache of typefaces made from font data, keyed by font
// identifier, shared by every drawing backend. The last backend empties it.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/IFontInfo.h"

namespace trellis::gfx {

class FontCache {
 public:
  struct Entry {
    std::string key;                  // "<id>-1.0x"
    const IFontData* data = nullptr;  // owned by the face, alive while it is
    cairo_font_face_t* face = nullptr;
  };

  static FontCache& Instance();

  void RetainBackend();
  void ReleaseBackend();

  std::mutex& Mutex() { return mMutex; }
  const Entry* FindLocked(const char* fontID) const;
  // Takes the data and makes a face from it; false when FreeType refuses it.
  bool AddLocked(const char* fontID, std::unique_ptr<IFontData> data);

 private:
  static std::string Key(const char* fontID);
  void ClearLocked();

  std::mutex mMutex;
  std::vector<Entry> mEntries;
  int mBackends = 0;
};

}  // namespace trellis::gfx
