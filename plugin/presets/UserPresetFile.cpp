// Reading and writing the user preset format (see UserPresetFile.h).
#include "plugin/presets/UserPresetFile.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace quillmere::presets {

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'T', 'P', 'R'};

// Low byte first: 0x0102 is written as 02 then 01, whatever the machine's byte order.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutF64(std::vector<std::uint8_t>& out, double v) {
  // bit_cast keeps the exact bit pattern, so a value reads back identical, down to the sign of
  // zero.
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

double GetF64(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and bytes from 0xF5 up
  // would pass U+10FFFF. These, and stray continuation bytes, return 0 at once.
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  // A sequence cut short by the end of the text is invalid, and this check also keeps the
  // continuation reads below in bounds.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string CleanPresetName(std::string_view name, std::size_t maxBytes) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = Utf8SequenceLength(name, i);
    // An invalid byte becomes '?' and the scan moves on by one byte only, so one bad byte never
    // swallows the characters after it.
    std::string_view piece = n == 0 ? std::string_view("?") : name.substr(i, n);
    if (n == 1 && IsControl(static_cast<unsigned char>(name[i]))) piece = " ";
    // Stops at the first piece that would not fit, so a multi-byte character is never split: with
    // maxBytes 4, "ab€" gives "ab", because 2 + 3 bytes exceed 4.
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::vector<std::uint8_t> EncodeUserPreset(const UserPreset& preset) {
  std::string name = CleanPresetName(preset.name);
  // A name left empty after cleaning would give a zero name length, which DecodeUserPreset
  // rejects.
  if (name.empty()) name = "Preset";
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU16(out, kUserPresetFormatVersion);
  // The cleaned name is at most kMaxUserPresetNameBytes (255), so the cast loses nothing.
  PutU16(out, static_cast<std::uint16_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  PutU16(out, kUserPresetValueCount);
  for (double v : preset.values) PutF64(out, v);
  return out;
}

std::optional<UserPreset> DecodeUserPreset(std::span<const std::uint8_t> bytes) {
  // Eight bytes cover the magic, the version and the name length, the fields read before the size
  // can be checked exactly.
  if (bytes.size() < 8 || bytes.size() > kMaxUserPresetFileBytes) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
  if (GetU16(&bytes[4]) != kUserPresetFormatVersion) return std::nullopt;
  const std::size_t nameBytes = GetU16(&bytes[6]);
  if (nameBytes == 0 || nameBytes > kMaxUserPresetNameBytes) return std::nullopt;
  const std::size_t valuesAt = 8 + nameBytes + 2;
  // The size must be exactly 10 + n + 96 bytes (361 for a 255-byte name). This rejects trailing
  // bytes and keeps every later read inside the buffer.
  if (bytes.size() != valuesAt + 8 * kUserPresetValueCount) return std::nullopt;
  if (GetU16(&bytes[8 + nameBytes]) != kUserPresetValueCount) return std::nullopt;

  UserPreset preset;
  preset.name.assign(reinterpret_cast<const char*>(&bytes[8]), nameBytes);
  if (!IsValidUtf8(preset.name)) return std::nullopt;
  for (char c : preset.name)
    if (IsControl(static_cast<unsigned char>(c))) return std::nullopt;
  for (int i = 0; i < kUserPresetValueCount; ++i) {
    preset.values[static_cast<std::size_t>(i)] = GetF64(&bytes[valuesAt + 8 * static_cast<std::size_t>(i)]);
    // Infinities and NaNs are rejected, so a decoded preset carries finite values only.
    if (!std::isfinite(preset.values[static_cast<std::size_t>(i)])) return std::nullopt;
  }
  return preset;
}

}  // namespace quillmere::presets
