// The user preset format and folder, on their own (the plug-in's preset bar,
// its preset discovery and vantor-render all read presets through them).
// The input is a file's bytes; its first bytes double as a preset name for
// the name rules. Checked: a file decodes only when it re-encodes to exactly
// the same bytes; reading it from disk and listing its folder agree with the
// decoder; cleaned names and file names keep their promises.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "plugin/presets/UserPresetFolder.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;
using namespace quillmere::presets;

namespace {

bool SameValues(const UserPresetValues& a, const UserPresetValues& b) {
  return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

bool HasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

void CheckNameRules(std::string_view raw) {
  const std::string clean = CleanPresetName(raw);
  FUZZ_CHECK(IsValidUtf8(clean) && !HasControl(clean) && clean.size() <= kMaxUserPresetNameBytes,
             "a cleaned name must be printable UTF-8 of at most 255 bytes");
  FUZZ_CHECK(CleanPresetName(clean) == clean, "cleaning a clean name must change nothing");
  const std::string shortName = CleanPresetName(raw, 7);
  FUZZ_CHECK(shortName.size() <= 7 && IsValidUtf8(shortName), "a name cut short must stay whole UTF-8");

  const std::string file = FileNameForPreset(raw);
  const std::string_view ext = kUserPresetExtension;
  FUZZ_CHECK(HasUserPresetExtension(file) && file.size() > ext.size(), "a preset's file name has the extension");
  const std::string_view stem(file.data(), file.size() - ext.size());
  FUZZ_CHECK(!stem.empty() && stem.size() <= 200 && IsValidUtf8(stem) && !HasControl(stem) &&
                 stem.find('/') == std::string_view::npos && stem.find('\\') == std::string_view::npos &&
                 stem.front() != '.' && stem.front() != ' ' && stem.back() != '.' && stem.back() != ' ',
             "a preset's file name must be one safe, visible path component");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckNameRules(text.substr(0, 300));

  const auto decoded = DecodeUserPreset(bytes);
  if (decoded) {
    FUZZ_CHECK(!decoded->name.empty() && IsValidUtf8(decoded->name) && !HasControl(decoded->name),
               "a decoded name must be printable UTF-8");
    const auto encoded = EncodeUserPreset(*decoded);
    FUZZ_CHECK(encoded.size() == size && std::memcmp(encoded.data(), data, size) == 0,
               "a decoded preset must encode to the very same file");
  }

  // The file in a folder of its own, under a name made from the input.
  static const fs::path folder = fuzz::ScratchFolder() / "presets";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const fs::path path = folder / FileNameForPreset(text.substr(0, 40));
  fuzz::WriteFile(path, bytes);

  const auto read = ReadUserPresetFile(path);
  FUZZ_CHECK(read.has_value() == decoded.has_value(), "reading the file must agree with decoding its bytes");
  if (read)
    FUZZ_CHECK(read->name == decoded->name && SameValues(read->values, decoded->values),
               "reading the file must give the decoded preset");

  const auto list = ListUserPresets(folder);
  FUZZ_CHECK(list.size() == 1 && list[0].path == path && list[0].readable == decoded.has_value(),
             "the folder lists its one file, readable exactly when it decodes");
  if (decoded) {
    FUZZ_CHECK(list[0].name == decoded->name && SameValues(list[0].preset.values, decoded->values),
               "a listed preset carries its stored name and values");
  } else {
    FUZZ_CHECK(IsValidUtf8(list[0].name) && !HasControl(list[0].name), "an unreadable file is listed by a printable name");
  }

  // A decoded preset saved again reads back the same.
  if (decoded) {
    static const fs::path saved = fuzz::ScratchFolder() / "saved";
    fs::remove_all(saved, ec);
    std::string error;
    const auto written = WriteUserPresetFile(saved, *decoded, &error);
    FUZZ_CHECK(written.has_value(), "a decoded preset could not be saved: " + error);
    const auto again = ReadUserPresetFile(*written);
    FUZZ_CHECK(again && again->name == decoded->name && SameValues(again->values, decoded->values),
               "a saved preset must read back the same");
  }
  return 0;
}
