// The user preset folder (see UserPresetFolder.h).
#include "plugin/presets/UserPresetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

namespace quillmere::presets {

namespace fs = std::filesystem;

namespace {

// Caps the stem of the file name; the name stored inside the file can still be up to 255 bytes.
constexpr std::size_t kMaxFileStemBytes = 200;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Loops over short writes and retries calls interrupted by a signal; a write of zero bytes counts
// as failure, so the loop cannot spin.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

fs::path UserPresetFolder() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and HOME is used
  // instead.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = fs::path(home) / ".local" / "share";
  }
  return base / "Quillmere Audio" / "Vantor" / "Presets";
}

std::string FileNameForPreset(std::string_view name) {
  std::string stem = CleanPresetName(name, kMaxFileStemBytes);
  for (char& c : stem) {
    const auto u = static_cast<unsigned char>(c);
    // CleanPresetName has already turned control characters into spaces; the path separators
    // become '_', so a name can never reach outside the folder.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  const std::size_t first = stem.find_first_not_of(". ");
  // Dropping leading dots and spaces keeps the file visible and rules out "." and "..": "../x"
  // becomes ".._x" and then "_x", and "..." ends up empty and becomes "Preset".
  stem = first == std::string::npos ? std::string() : stem.substr(first);
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  if (stem.empty()) stem = "Preset";
  return stem + kUserPresetExtension;
}

bool HasUserPresetExtension(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string ext = kUserPresetExtension;
  // The file name must be longer than the extension, so ".vantorpreset" alone is not a preset, and
  // the stem that ListUserPresets cuts off is never empty.
  return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

std::optional<UserPreset> ReadUserPresetFile(const fs::path& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO; fstat then turns away anything that is not a
  // regular file, leaving bytes empty.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::vector<std::uint8_t> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // One byte beyond the limit tells an oversized file from one that fits.
    bytes.resize(kMaxUserPresetFileBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A file beyond the limit leaves 4097 bytes here, which DecodeUserPreset turns down by size.
    bytes.resize(got);
  }
  ::close(fd);
  if (bytes.empty()) return std::nullopt;
  return DecodeUserPreset(bytes);
}

std::vector<UserPresetEntry> ListUserPresets(const fs::path& folder) {
  std::vector<UserPresetEntry> entries;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return entries;
  // An error while iterating stops the scan but keeps the entries found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!HasUserPresetExtension(path)) continue;
    UserPresetEntry entry;
    entry.path = path;
    if (auto preset = ReadUserPresetFile(path)) {
      entry.readable = true;
      entry.preset = std::move(*preset);
      entry.name = entry.preset.name;
    } else {
      std::string stem = path.filename().string();
      // HasUserPresetExtension has already made the file name longer than the extension, so the
      // stem left here is never empty.
      stem.resize(stem.size() - std::strlen(kUserPresetExtension));
      entry.name = CleanPresetName(stem);
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const UserPresetEntry& a, const UserPresetEntry& b) {
    // Entries with equal names, such as two files storing the same name, are ordered by path, so
    // the listing order is the same on every call.
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
  return entries;
}

std::optional<fs::path> WriteUserPresetFile(const fs::path& folder, const UserPreset& preset, std::string* error) {
  if (folder.empty()) {
    SetError(error, "no folder for user presets (neither XDG_DATA_HOME nor HOME is set)");
    return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    SetError(error, "cannot create " + folder.string() + ": " + ec.message());
    return std::nullopt;
  }
  const fs::path target = folder / FileNameForPreset(preset.name);
  // The process id and a random number make clashes between writers unlikely, and O_EXCL turns any
  // clash into an error instead of a shared file.
  std::random_device random;
  // A leading dot keeps the temporary file out of every listing.
  const fs::path temporary = folder / (".vantorpreset-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(random()) + ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write in " + folder.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes = EncodeUserPreset(preset);
  // fsync flushes the data to disk before the rename lets the target name point at it.
  const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // Any failure removes the temporary file. rename replaces an existing file at the target, so
  // saving under a file name already in use overwrites that preset.
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    SetError(error, "cannot save " + target.string() + ": " + std::strerror(errno));
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return target;
}

std::optional<fs::path> RenameUserPresetFile(const fs::path& path, std::string_view newName, std::string* error) {
  auto preset = ReadUserPresetFile(path);
  if (!preset) {
    SetError(error, path.string() + " is not a readable preset");
    return std::nullopt;
  }
  // Only the stored name changes; the values read from the file are written back unchanged.
  preset->name = std::string(newName);
  auto written = WriteUserPresetFile(path.parent_path(), *preset, error);
  // When the cleaned file name stays the same, the write has already replaced the file in place,
  // and nothing is deleted.
  if (written && *written != path) DeleteUserPresetFile(path);
  return written;
}

bool DeleteUserPresetFile(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link or a directory with the extension is
  // refused, not removed.
  return HasUserPresetExtension(path) && fs::is_regular_file(fs::symlink_status(path, ec)) && fs::remove(path, ec);
}

}  // namespace quillmere::presets
