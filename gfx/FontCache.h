// The process-wide cache of typefaces made from font data, keyed by font
// identifier, shared by every drawing backend and kept for the life of the
// module: cairo keeps every font face it has drawn with in its own cache of
// scaled fonts (up to 256 of them), so a face made anew for each opening of the
// editor would cost the font's bytes and FreeType face again at every opening,
// for good. One face per font, made once, costs them once.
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

  std::mutex& Mutex() { return mMutex; }
  const Entry* FindLocked(const char* fontID) const;
  // Takes the data and makes a face from it; false when FreeType refuses it.
  bool AddLocked(const char* fontID, std::unique_ptr<IFontData> data);

 private:
  static std::string Key(const char* fontID);

  std::mutex mMutex;
  std::vector<Entry> mEntries;
};

}  // namespace trellis::gfx
