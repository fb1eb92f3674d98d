// One user preset as a file of its own, NAME.vantorpreset. The format is small
// and fixed so that a preset can be mailed around and read on any machine:
//
//   offset  size  content
//   0       4     magic "VTPR"
//   4       2     format version, unsigned, little-endian; this is version 1
//   6       2     n: length of the name in bytes, unsigned, little-endian, 1..255
//   8       n     the preset's name, UTF-8, no terminator, no control characters
//   8+n     2     number of values, unsigned, little-endian; always 12
//   10+n    96    the twelve parameter values in parameter index order, each an
//                 IEEE-754 binary64 in real units, little-endian (exactly the
//                 state the host saves, so a preset and a state hold the same)
//
// Nothing may follow the last value. Every field is written byte by byte in
// little-endian order, whatever the machine. A file that breaks any rule (too
// short, too long, another magic, a later version, a name that is not UTF-8,
// a value that is not finite) is not a preset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::presets {

inline constexpr int kUserPresetValueCount = 12;
inline constexpr std::uint16_t kUserPresetFormatVersion = 1;
inline constexpr std::size_t kMaxUserPresetNameBytes = 255;
// The longest file a reader accepts: the largest valid preset is 361 bytes,
// so anything far beyond is not worth reading into memory.
inline constexpr std::size_t kMaxUserPresetFileBytes = 4096;
inline constexpr const char* kUserPresetExtension = ".vantorpreset";

using UserPresetValues = std::array<double, kUserPresetValueCount>;

struct UserPreset {
  std::string name;  // UTF-8
  UserPresetValues values{};
};

// The file's bytes. The name is cut to 255 bytes at a character boundary and
// control characters become spaces, so any preset encodes to a valid file.
std::vector<std::uint8_t> EncodeUserPreset(const UserPreset& preset);

// The preset in `bytes`, or nothing when they are not a valid file.
std::optional<UserPreset> DecodeUserPreset(std::span<const std::uint8_t> bytes);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// `name` made fit for display and storage: control characters become spaces,
// invalid UTF-8 bytes become '?', and it is cut to `maxBytes` at a character
// boundary.
std::string CleanPresetName(std::string_view name, std::size_t maxBytes = kMaxUserPresetNameBytes);

}  // namespace quillmere::presets
