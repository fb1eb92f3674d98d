// UTF-8 and the UTF-16 strings of the VST3 interface (String128 and the
// class information's fixed arrays), always NUL-terminated and cut to fit.
#pragma once

#include <cstddef>
#include <string>

namespace trellis::vst3 {

// Writes `text` (UTF-8) into `out`, at most capacity - 1 code units and a NUL;
// a character that does not fit whole is left out.
void CopyUtf16(char16_t* out, size_t capacity, const char* text) noexcept;

// The UTF-8 form of a NUL-terminated UTF-16 string of at most `capacity`
// units; unpaired surrogates become U+FFFD.
std::string ToUtf8(const char16_t* text, size_t capacity);

// Writes `text` into a fixed 8-bit array, cut to fit, NUL-terminated.
void CopyAscii(char* out, size_t capacity, const char* text) noexcept;

}  // namespace trellis::vst3
