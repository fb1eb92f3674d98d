// The folder of user presets, $XDG_DATA_HOME/Quillmere Audio/Vantor/Presets
// (~/.local/share/... when XDG_DATA_HOME is unset or not absolute): finding,
// listing, reading and writing the NAME.vantorpreset files in it. Shared by
// the plug-in (editor menu, preset discovery, preset load) and vantor-render.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/presets/UserPresetFile.h"

namespace quillmere::presets {

// The folder from the environment; empty when neither XDG_DATA_HOME nor HOME
// gives an absolute path. The folder need not exist.
std::filesystem::path UserPresetFolder();

// The file name (without folder, with the extension) a preset called `name`
// is saved under: '/', '\\' and control characters become '_', leading dots
// and spaces and trailing dots and spaces go, the stem is at most 200 bytes
// (cut at a character boundary) and never empty. The stored name keeps the
// original text.
std::string FileNameForPreset(std::string_view name);

// True for a path whose file name ends in ".vantorpreset".
bool HasUserPresetExtension(const std::filesystem::path& path);

// The preset in the file at `path`, or nothing for anything that is not a
// readable, valid, regular preset file. Reads at most kMaxUserPresetFileBytes + 1.
std::optional<UserPreset> ReadUserPresetFile(const std::filesystem::path& path);

struct UserPresetEntry {
  std::filesystem::path path;
  // The stored name; for an unreadable file, the file's stem made printable.
  std::string name;
  bool readable = false;
  UserPreset preset;  // valid when readable
};

// Every entry with the preset extension in `folder` (not in sub-folders),
// unreadable ones included, sorted by name (byte order, then path). Empty for
// a missing folder.
std::vector<UserPresetEntry> ListUserPresets(const std::filesystem::path& folder);

// Saves `preset` in `folder` (created when missing) under FileNameForPreset:
// the bytes go to a temporary file in the same folder, are flushed and then
// renamed over the target, so a reader never sees half a preset. Returns the
// path written, or nothing (with `error` filled) on failure.
std::optional<std::filesystem::path> WriteUserPresetFile(const std::filesystem::path& folder,
                                                         const UserPreset& preset, std::string* error = nullptr);

// Gives the preset in `path` a new name: writes it under the new file name,
// then removes the old file when the name of the file changed.
std::optional<std::filesystem::path> RenameUserPresetFile(const std::filesystem::path& path,
                                                          std::string_view newName, std::string* error = nullptr);

bool DeleteUserPresetFile(const std::filesystem::path& path);

}  // namespace quillmere::presets
