/*
 * Converts UTF-8 text into NUL-terminated UTF-16 arrays and back, and copies byte strings into
 * fixed arrays. NextCodePoint decodes UTF-8 one code point at a time and AppendUtf8 encodes it
 * again. The UTF-16 copy stops at the first character that would not fit beside its terminator.
 */
#include "trellis/vst3/Utf16.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace trellis::vst3 {

namespace {

// The next code point of a UTF-8 string, advancing `p`; U+FFFD for a broken
// sequence.
uint32_t NextCodePoint(const unsigned char*& p) noexcept {
  const uint32_t c = *p++;
  if (c < 0x80) return c;
  // The lead byte's high bits give the number of continuation bytes; a stray continuation byte
  // (0x80 to 0xBF) gives -1.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // A NUL fails this test too, so a truncated sequence ends without stepping over the
    // terminator.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    // For C3 A9: 0x03 from the lead byte, then (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void CopyUtf16(char16_t* out, size_t capacity, const char* text) noexcept {
  if (!out || capacity == 0) return;
  size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    const uint32_t cp = NextCodePoint(p);
    if (cp >= 0x10000) {
      // A pair needs two units and the NUL needs one more: with capacity 3 and n at 1, the pair is
      // left out.
      if (n + 2 >= capacity) break;
      // U+1F600 becomes 0xD83D followed by 0xDE00.
      out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      if (n + 1 >= capacity) break;
      out[n++] = static_cast<char16_t>(cp);
    }
  }
  out[n] = u'\0';
}

std::string ToUtf8(const char16_t* text, size_t capacity) {
  std::string out;
  if (!text) return out;
  for (size_t i = 0; i < capacity && text[i]; ++i) {
    uint32_t cp = text[i];
    // A high surrogate followed by a low one forms one code point, for example D83D DE00 gives
    // 0x1F600, and the second unit is skipped.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

void CopyAscii(char* out, size_t capacity, const char* text) noexcept {
  if (!out || capacity == 0) return;
  const size_t n = text ? std::min(std::strlen(text), capacity - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace trellis::vst3
