/*
 * Converts UTF-8 strings to and from fixed-capacity, NUL-terminated UTF-16 arrays with
 * std::codecvt_utf8_utf16, stopping at the first NUL or at the capacity.
 */
#include "host/vst3/Text.h"

#include <codecvt>
#include <locale>

namespace vst3Host {

std::string ReadText(const char16_t* text, size_t capacity) {
  std::u16string units;
  for (size_t i = 0; i < capacity && text[i]; ++i) units += text[i];
  std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
  return convert.to_bytes(units);
}

void WriteText(char16_t* out, size_t capacity, const std::string& text) {
  std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
  const std::u16string units = convert.from_bytes(text);
  size_t n = 0;
  // One unit is kept for the terminator: at capacity 4, "hello" is written as "hel".
  for (; n + 1 < capacity && n < units.size(); ++n) out[n] = units[n];
  out[n] = u'\0';
}

}  // namespace vst3Host
