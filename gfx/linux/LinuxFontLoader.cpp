// Font file lookup and reading; fontconfig resolves family names to files.
#include "gfx/linux/LinuxFontLoader.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <vector>

#include "trellis/paths/ResourceLookup.h"

namespace trellis::gfx::linux_fonts {

namespace {

// Reads the bytes as face 0; a zero offset for the head, name or hhea table counts as failure, so
// null comes back for any of them.
PlatformFontPtr FromBytes(const void* data, size_t size) {
  auto fontData = std::make_unique<IFontData>(data, size, 0);
  if (!fontData->IsValid() || !fontData->GetHeadOffset() || !fontData->GetNameOffset() ||
      !fontData->GetHheaOffset()) {
    return nullptr;
  }
  return std::make_unique<LinuxFont>(std::move(fontData));
}

}  // namespace

PlatformFontPtr LoadFromFile(const char* fileName) {
  std::string path;
  // Only a lookup that yields an absolute path goes on; any other result gives null.
  if (LocateResource(fileName, "ttf", path) != kAbsolutePath) return nullptr;

  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  long size = -1;
  // A failed seek leaves size at -1 and ftell gives -1 on error; an empty file leaves size at 0.
  // All of these skip the read, so bytes stay empty and null is returned.
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    bytes.resize(size_t(size));
    // A short read clears the buffer rather than parsing a truncated font.
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  std::fclose(file);
  if (bytes.empty()) return nullptr;
  return FromBytes(bytes.data(), bytes.size());
}

PlatformFontPtr LoadFromData(const void* data, int size) {
  if (!data || size <= 0) return nullptr;
  return FromBytes(data, size_t(size));
}

PlatformFontPtr LoadByFamily(const char* family, ETextStyle style) {
  if (!family || family[0] == '\0') return nullptr;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return nullptr;
  // Only an exact bold or italic style adds weight or slant; other styles match the plain family.
  if (style == kTextStyleBold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (style == kTextStyleItalic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  // Config substitutions, then defaults, must fill the pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;

  PlatformFontPtr font;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    font = LoadFromFile(reinterpret_cast<const char*>(file));
  }
  // `file` points into `match`, so match is destroyed only after LoadFromFile has used the name.
  FcPatternDestroy(match);
  return font;
}

}  // namespace trellis::gfx::linux_fonts
