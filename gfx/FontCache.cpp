// Font cache: FreeType faces over the cached bytes, wrapped as cairo font faces.
#include "gfx/FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace trellis::gfx {

namespace {

// One FreeType library for the process; it is touched only under the cache mutex
// (face creation) and by cairo, which locks each face while it uses it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

cairo_user_data_key_t gFaceKey;

// The bytes must outlive the FreeType face, and cairo may keep the face (in its
// scaled-font cache) after the cache lets it go: the face owns both.
struct FaceHolder {
  FT_Face ftFace = nullptr;
  std::unique_ptr<IFontData> data;
};

void DestroyHolder(void* holder) {
  auto* h = static_cast<FaceHolder*>(holder);
  FT_Done_Face(h->ftFace);
  delete h;
}

}  // namespace

FontCache& FontCache::Instance() {
  static FontCache cache;
  return cache;
}

std::string FontCache::Key(const char* fontID) {
  char key[96];
  std::snprintf(key, sizeof key, "%s-%.1fx", fontID, 1.0);
  return key;
}

const FontCache::Entry* FontCache::FindLocked(const char* fontID) const {
  const std::string key = Key(fontID);
  for (const Entry& entry : mEntries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool FontCache::AddLocked(const char* fontID, std::unique_ptr<IFontData> data) {
  FT_Library library = Library();
  if (!library || !data || !data->IsValid()) return false;
  FT_Face ftFace = nullptr;
  // The face reads the cached bytes in place; the entry keeps them alive.
  if (FT_New_Memory_Face(library, data->Bytes(), FT_Long(data->GetSize()), data->GetFaceIdx(),
                         &ftFace) != 0) {
    return false;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  auto* holder = new FaceHolder{ftFace, std::move(data)};
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &gFaceKey, holder, DestroyHolder) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    DestroyHolder(holder);
    return false;
  }
  mEntries.push_back({Key(fontID), holder->data.get(), face});
  return true;
}

}  // namespace trellis::gfx
