// Reading and writing the display-scale preference file.
#include "plugin/editor/DisplayScale.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace quillmere::prefs {

namespace {

constexpr const char* kVendorSubPath = "/Quillmere Audio/Preferences/";
constexpr const char* kFileSuffix = "-display-scale.txt";

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

std::string HomeDirectory() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Only a regular file is read or replaced. Opening a named pipe blocks the
// host's main thread until the other end opens, and a device such as
// /dev/zero never ends its first line.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ExistsAsNonRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

std::string GetPreferencesDirectory() {
  std::string base;
  if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME")) {
    base = xdg;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + kVendorSubPath;
}

std::string GetDisplayScalePath(const char* identifier) {
  if (!identifier || !*identifier) return {};
  std::string name = identifier;
  for (char& c : name) {
    switch (c) {
      case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': c = '_'; break;
      default: break;
    }
  }
  const std::string directory = GetPreferencesDirectory();
  if (directory.empty()) return {};
  return directory + name + kFileSuffix;
}

bool LoadDisplayScale(const char* identifier, float& scale) {
  const std::string path = GetDisplayScalePath(identifier);
  if (path.empty() || !IsRegularFile(path)) return false;
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  std::getline(file, line);
  if (line.empty()) return false;

  const char* begin = line.c_str();
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  for (const char* rest = end; *rest; ++rest) {
    if (!std::isspace(static_cast<unsigned char>(*rest))) return false;
  }
  if (!std::isfinite(value) || value <= 0.f) return false;
  scale = value;
  return true;
}

bool SaveDisplayScale(const char* identifier, float scale) {
  if (!std::isfinite(scale) || scale <= 0.f) return false;
  const std::string directory = GetPreferencesDirectory();
  const std::string path = GetDisplayScalePath(identifier);
  if (directory.empty() || path.empty()) return false;

  // Every ancestor first, then the directory itself.
  std::string prefix;
  for (char c : directory) {
    prefix += c;
    if (c == '/' && prefix.size() > 1 && !MakeDirectory(prefix)) return false;
  }
  if (!MakeDirectory(directory)) return false;

  if (ExistsAsNonRegularFile(path)) return false;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  const bool written = std::fprintf(file, "%.4f\n", double(scale)) > 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace quillmere::prefs
