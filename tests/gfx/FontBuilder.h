// Builds small sfnt fonts in memory (head, hhea, name and optional extra
// tables) so that header parsing can be tested on exact, hostile and truncated
// bytes without shipping font files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfxtest {

// Each record's text is UTF-16, written as big-endian code units; its stored length is in bytes,
// so "Bold" takes 8.
struct NameRecord {
  uint16_t platform = 3, encoding = 1, language = 0x0409, nameID = 1;
  std::u16string text;
};

// Clearing withHead, withHhea or withName leaves that table out, so a parser can be tested on
// fonts that lack it.
struct FontSpec {
  uint16_t unitsPerEm = 1000;
  uint16_t macStyle = 0;
  int16_t ascender = 800, descender = -200, lineGap = 90;
  std::vector<NameRecord> names = {{3, 1, 0x0409, 1, u"Test Family"}, {3, 1, 0x0409, 2, u"Bold"}};
  bool withHead = true, withHhea = true, withName = true;
};

// U16 and U32 append big-endian, so U16(0x1234) adds 0x12 then 0x34. Put16 and Put32 overwrite
// bytes already in data and never grow it, so the caller must have reserved them.
class Bytes {
 public:
  void U8(uint8_t v) { data.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v >> 8));
    U8(uint8_t(v));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v >> 16));
    U16(uint16_t(v));
  }
  void Tag(const char* t) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(t[i]));
  }
  void Put16(size_t at, uint16_t v) {
    data[at] = uint8_t(v >> 8);
    data[at + 1] = uint8_t(v);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, uint16_t(v >> 16));
    Put16(at + 2, uint16_t(v));
  }
  std::vector<uint8_t> data;
};

// One font whose tables start at `base` within a larger file (0 for a lone font).
inline std::vector<uint8_t> BuildFont(const FontSpec& fontSpec, uint32_t base = 0) {
  struct Table {
    const char* tag;
    std::vector<uint8_t> body;
  };
  std::vector<Table> tables;
  if (fontSpec.withHead) {
    Bytes head;
    // All 54 bytes stay zero except unitsPerEm at offset 18 and macStyle at offset 44.
    head.data.assign(54, 0);
    head.Put16(18, fontSpec.unitsPerEm);
    head.Put16(44, fontSpec.macStyle);
    tables.push_back({"head", head.data});
  }
  if (fontSpec.withHhea) {
    Bytes hhea;
    hhea.data.assign(36, 0);
    // Signed metrics are stored as their two's-complement bits, so a descender of -200 is written
    // as 0xFF38.
    hhea.Put16(4, uint16_t(fontSpec.ascender));
    hhea.Put16(6, uint16_t(fontSpec.descender));
    hhea.Put16(8, uint16_t(fontSpec.lineGap));
    tables.push_back({"hhea", hhea.data});
  }
  if (fontSpec.withName) {
    Bytes name, strings;
    name.U16(0);
    name.U16(uint16_t(fontSpec.names.size()));
    // Strings start after the 6-byte header and 12 bytes per record; with the two default records
    // that is 30.
    name.U16(uint16_t(6 + 12 * fontSpec.names.size()));
    for (const NameRecord& r : fontSpec.names) {
      name.U16(r.platform);
      name.U16(r.encoding);
      name.U16(r.language);
      name.U16(r.nameID);
      name.U16(uint16_t(2 * r.text.size()));
      // The offset is taken before this record's text is appended, so it points at where that text
      // begins within the string area.
      name.U16(uint16_t(strings.data.size()));
      for (char16_t c : r.text) strings.U16(uint16_t(c));
    }
    name.data.insert(name.data.end(), strings.data.begin(), strings.data.end());
    tables.push_back({"name", name.data});
  }

  Bytes font;
  font.U32(0x00010000);
  font.U16(uint16_t(tables.size()));
  font.U16(0);
  font.U16(0);
  font.U16(0);
  // Table offsets count from the start of the whole file, so base is added; a lone font with three
  // tables puts its first table at 12 + 48 = 60.
  uint32_t offset = base + 12 + 16 * uint32_t(tables.size());
  for (const Table& t : tables) {
    font.Tag(t.tag);
    // The checksum is left at zero.
    font.U32(0);
    font.U32(offset);
    font.U32(uint32_t(t.body.size()));
    offset += uint32_t(t.body.size());
  }
  for (const Table& t : tables) font.data.insert(font.data.end(), t.body.begin(), t.body.end());
  return font.data;
}

// A collection of the given fonts.
inline std::vector<uint8_t> BuildCollection(const std::vector<FontSpec>& fonts,
                                            uint32_t version = 0x00010000) {
  Bytes file;
  file.Tag("ttcf");
  file.U32(version);
  file.U32(uint32_t(fonts.size()));
  const size_t offsetsAt = file.data.size();
  // Offsets are reserved as zeros and patched later, because each font's start is known only after
  // the fonts before it are appended.
  for (size_t i = 0; i < fonts.size(); ++i) file.U32(0);
  for (size_t i = 0; i < fonts.size(); ++i) {
    const uint32_t base = uint32_t(file.data.size());
    file.Put32(offsetsAt + 4 * i, base);
    const std::vector<uint8_t> font = BuildFont(fonts[i], base);
    file.data.insert(file.data.end(), font.begin(), font.end());
  }
  return file.data;
}

}  // namespace gfxtest
