// Font header parsing with bounds checks on every read.
#include "gfx/IFontInfo.h"

#include <cstring>

namespace trellis::gfx {

namespace {

// Byte sizes of the fixed structures. Each minimum length covers the furthest field this code
// reads from that table.
constexpr size_t kTableRecordSize = 16;
constexpr size_t kTableDirectoryHeader = 12;
constexpr size_t kHeadMinLength = 54;   // through indexToLocFormat
constexpr size_t kHheaMinLength = 10;   // through lineGap
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

// Written as a subtraction so that offset + length cannot wrap. With size 100, offset 90 and
// length 20, the test 20 <= 10 fails.
bool Fits(size_t size, size_t offset, size_t length) {
  return offset <= size && length <= size - offset;
}

// Big-endian reads with no range check of their own; callers check with Fits or the minimum
// lengths first.
uint16_t U16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t U32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Example: U+00E9 becomes the two bytes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

IFontInfo::IFontInfo(const void* data, size_t size, int faceIndex)
    : mBytes(static_cast<const uint8_t*>(data)), mSize(data ? size : 0) {
  // Null data was given size 0 above, so it is refused here, along with anything too short for a
  // signature and any negative face.
  if (!mBytes || mSize < 4 || faceIndex < 0) return;

  size_t fontStart = 0;
  const uint8_t* p = mBytes;
  // A single font accepts only face 0. A collection looks up its face's offset in the table after
  // its header.
  const bool single = (p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0) || TagIs(p, "OTTO") ||
                      (p[0] == '1' && p[1] == 0 && p[2] == 0 && p[3] == 0) || TagIs(p, "typ1");
  if (single) {
    if (faceIndex != 0) return;
  } else if (TagIs(p, "ttcf")) {
    if (!Fits(mSize, 0, 12)) return;
    const uint32_t version = U32(p + 4);
    if (version != 0x00010000 && version != 0x00020000) return;
    const uint32_t count = U32(p + 8);
    if (uint32_t(faceIndex) >= count) return;
    // Face offsets start after the 12-byte header at four bytes each, so face 2 is read from byte
    // 20.
    const size_t entry = 12 + 4 * size_t(faceIndex);
    if (!Fits(mSize, entry, 4)) return;
    // This offset is not range-checked here; ReadTableDirectory refuses it when the directory does
    // not fit.
    fontStart = U32(p + entry);
  } else {
    return;
  }

  if (!ReadTableDirectory(fontStart)) return;
  // A font lacking any of the three tables still becomes usable, with zero metrics and empty
  // names.
  if (mHeadLocation && mNameLocation && mHheaLocation) {
    if (!ReadHeaderValues()) return;
  }
  // mData is set last, so every early return leaves IsValid() false.
  mData = mBytes + fontStart;
}

bool IFontInfo::ReadTableDirectory(size_t fontStart) {
  if (!Fits(mSize, fontStart, kTableDirectoryHeader)) return false;
  const size_t numTables = U16(mBytes + fontStart + 4);
  const size_t records = fontStart + kTableDirectoryHeader;
  // numTables is at most 65535, so numTables times 16 cannot overflow.
  if (!Fits(mSize, records, numTables * kTableRecordSize)) return false;

  for (size_t i = 0; i < numTables; ++i) {
    const uint8_t* record = mBytes + records + i * kTableRecordSize;
    const uint32_t offset = U32(record + 8);
    const uint32_t length = U32(record + 12);
    const auto take = [&](const char* tag, uint32_t& location, size_t minLength) {
      // Only the first record with each tag is taken. Later duplicates are skipped without being
      // checked.
      if (location != 0 || !TagIs(record, tag)) return true;
      // A table that falls outside the bytes makes the whole font unusable.
      if (offset == 0 || length < minLength || !Fits(mSize, offset, length)) return false;
      location = offset;
      return true;
    };
    const uint32_t nameBefore = mNameLocation;
    if (!take("head", mHeadLocation, kHeadMinLength)) return false;
    if (!take("name", mNameLocation, kNameHeaderSize)) return false;
    if (!take("hhea", mHheaLocation, kHheaMinLength)) return false;
    if (!take("fdsc", mFdscLocation, 0)) return false;
    // The name length is taken from the same record that set mNameLocation, because take stores
    // only the offset.
    if (nameBefore == 0 && mNameLocation != 0) mNameLength = length;
  }
  return true;
}

bool IFontInfo::ReadHeaderValues() {
  const uint8_t* head = mBytes + mHeadLocation;
  // Every read lies within the minimum lengths checked when the tables were taken: head up to byte
  // 46 of 54, hhea up to byte 10 of 10.
  mUnitsPerEM = U16(head + 18);
  mMacStyle = U16(head + 44);
  const uint8_t* hhea = mBytes + mHheaLocation;
  // The cast makes values above 0x7FFF negative.
  mAscender = int16_t(U16(hhea + 4));
  mDescender = int16_t(U16(hhea + 6));
  mLineGap = int16_t(U16(hhea + 8));

  const uint8_t* name = mBytes + mNameLocation;
  const size_t count = U16(name + 2);
  // All name records must fit in the table, so 10 records need 6 + 120 = 126 bytes. Failing this
  // leaves the font unusable.
  if (kNameHeaderSize + count * kNameRecordSize > mNameLength) return false;
  mFamily = SearchFontString(1);
  mStyle = SearchFontString(2);
  return true;
}

std::string IFontInfo::SearchFontString(int nameID) const {
  if (!mNameLocation) return {};
  const uint8_t* name = mBytes + mNameLocation;
  const size_t count = U16(name + 2);
  // The string area's offset from the start of the name table; record offsets add to it.
  const size_t storage = U16(name + 4);
  if (kNameHeaderSize + count * kNameRecordSize > mNameLength) return {};

  constexpr uint16_t kPlatformWindows = 3, kEncodingUnicodeBMP = 1, kLanguageEnglishUS = 0x0409;
  // The first matching record decides the result. If its string lies outside the table the result
  // is empty, even when a later record would match.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = name + kNameHeaderSize + i * kNameRecordSize;
    if (U16(record) != kPlatformWindows || U16(record + 2) != kEncodingUnicodeBMP ||
        U16(record + 4) != kLanguageEnglishUS || U16(record + 6) != nameID) {
      continue;
    }
    const size_t length = U16(record + 8);
    const size_t start = storage + U16(record + 10);
    if (!Fits(mNameLength, start, length)) return {};

    // UTF-16 big-endian to UTF-8; a lone surrogate becomes U+FFFD.
    const uint8_t* text = name + start;
    std::string out;
    // Reading two bytes at a time drops a trailing odd byte.
    for (size_t k = 0; k + 1 < length; k += 2) {
      uint32_t unit = U16(text + k);
      if (unit >= 0xD800 && unit < 0xDC00 && k + 3 < length) {
        const uint32_t low = U16(text + k + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
          // which is written as four UTF-8 bytes.
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          k += 2;
          continue;
        }
      }
      if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
      AppendUtf8(out, unit);
    }
    return out;
  }
  return {};
}

}  // namespace trellis::gfx
