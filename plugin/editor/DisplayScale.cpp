// Reading and writing the display-scale and graph preference files.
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

// Appended to the configuration base, so the directory always ends in a slash and file names are
// joined to it directly.
constexpr const char* kVendorSubPath = "/Quillmere Audio/Preferences/";
constexpr const char* kFileSuffix = "-display-scale.txt";
constexpr const char* kGraphFileSuffix = "-graph.txt";

// A variable that is set but empty counts as unset, so an empty HOME falls through to the password
// database instead of giving a relative path.
const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

std::string HomeDirectory() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  // sysconf returns -1 when the system suggests no size, and the buffer then falls back to 16384
  // bytes.
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // Succeeds only when the lookup finds an entry with a non-empty home directory. Otherwise the
  // empty string tells callers that no preferences directory exists.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

// A directory that already exists counts as success, so repeated saves and the ancestor walk can
// call this on paths made before.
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

// A non-empty XDG_CONFIG_HOME takes precedence over the home's .config. With no home at all the
// result is empty, and every path builder passes that on as failure.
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

bool LoadDisplayScale(const char* identifier, float& scale) {
  const std::string path = GetDisplayScalePath(identifier);
  if (path.empty() || !IsRegularFile(path)) return false;
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  // Only the first line is read, and anything after it is ignored.
  std::getline(file, line);
  if (line.empty()) return false;

  const char* begin = line.c_str();
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(begin, &end);
  // end == begin means there was no number at all. ERANGE rejects values too large or too small
  // for a float.
  if (end == begin || errno == ERANGE) return false;
  // Trailing whitespace such as a carriage return is allowed, but any other character after the
  // number rejects the file, so "1.5x" fails.
  for (const char* rest = end; *rest; ++rest) {
    if (!std::isspace(static_cast<unsigned char>(*rest))) return false;
  }
  if (!std::isfinite(value) || value <= 0.f) return false;
  scale = value;
  return true;
}

namespace {

// Writes `text` to the preference file at `path`, creating the directory
// chain; never replaces anything but a regular file.
bool WritePreferenceFile(const std::string& path, const std::string& text) {
  const std::string directory = GetPreferencesDirectory();
  if (directory.empty() || path.empty()) return false;

  // Every ancestor first, then the directory itself.
  std::string prefix;
  // Creates each prefix that ends in '/', shortest first: "/home/u/.config/" before the vendor
  // folder inside it. The size > 1 test skips the root "/".
  for (char c : directory) {
    prefix += c;
    if (c == '/' && prefix.size() > 1 && !MakeDirectory(prefix)) return false;
  }
  if (!MakeDirectory(directory)) return false;

  // A pipe, device or directory at the path is left alone and never opened for writing.
  if (ExistsAsNonRegularFile(path)) return false;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  // The close result counts as well, because buffered text may first fail to reach the file when
  // the stream is flushed on close.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// The file name for `identifier` with `suffix`, characters that file systems
// refuse replaced by "_"; empty when either is empty.
std::string PreferencePath(const char* identifier, const char* suffix) {
  if (!identifier || !*identifier) return {};
  std::string name = identifier;
  for (char& c : name) {
    switch (c) {
      // For example, "a/b:c" becomes "a_b_c", so an identifier can never add a directory level.
      case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': c = '_'; break;
      default: break;
    }
  }
  const std::string directory = GetPreferencesDirectory();
  if (directory.empty()) return {};
  return directory + name + suffix;
}

std::string Trimmed(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1]))) --last;
  return s.substr(first, last - first);
}

}  // namespace

std::string GetDisplayScalePath(const char* identifier) { return PreferencePath(identifier, kFileSuffix); }

bool SaveDisplayScale(const char* identifier, float scale) {
  if (!std::isfinite(scale) || scale <= 0.f) return false;
  char text[64];
  // Four decimals, so 1.25 is written as "1.2500\n", which LoadDisplayScale reads back.
  std::snprintf(text, sizeof text, "%.4f\n", double(scale));
  return WritePreferenceFile(GetDisplayScalePath(identifier), text);
}

std::string GetGraphPreferencesPath(const char* identifier) { return PreferencePath(identifier, kGraphFileSuffix); }

bool ParseGraphPreferences(const std::string& text, GraphPreferences& prefs) {
  // npos when the text has one line. substr then takes all of it, and no span is parsed.
  const size_t end = text.find('\n');
  std::string first = Trimmed(text.substr(0, end));
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (first != "shown" && first != "hidden") return false;
  // Because this works on a copy, a span that fails to parse keeps the caller's previous seconds.
  // For example, "Hidden \n0\n" sets shown to false and leaves seconds as it was.
  GraphPreferences parsed = prefs;
  parsed.shown = first == "shown";
  if (end != std::string::npos) {
    // When no second newline follows, find returns npos and the length wraps to a huge value,
    // which substr clamps to the rest of the text.
    const std::string second = Trimmed(text.substr(end + 1, text.find('\n', end + 1) - end - 1));
    const char* begin = second.c_str();
    char* stop = nullptr;
    errno = 0;
    const double seconds = second.empty() ? 0.0 : std::strtod(begin, &stop);
    // strtod must have consumed the whole trimmed line, so "5s" is ignored rather than read as 5.
    const bool whole = !second.empty() && stop && *stop == '\0' && errno != ERANGE;
    if (whole && std::isfinite(seconds) && seconds > 0.0) parsed.seconds = seconds;
  }
  prefs = parsed;
  return true;
}

bool LoadGraphPreferences(const char* identifier, GraphPreferences& prefs) {
  const std::string path = GetGraphPreferencesPath(identifier);
  if (path.empty() || !IsRegularFile(path)) return false;
  std::ifstream file(path);
  if (!file) return false;
  // Two short lines; a longer file is not one of ours.
  std::string text(256, '\0');
  // At most 256 bytes are read. gcount then shrinks the buffer to what the file held, so a short
  // file leaves no trailing zero bytes.
  file.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(file.gcount()));
  return ParseGraphPreferences(text, prefs);
}

bool SaveGraphPreferences(const char* identifier, const GraphPreferences& prefs) {
  if (!std::isfinite(prefs.seconds) || prefs.seconds <= 0.0) return false;
  char text[64];
  // %g writes 5.0 as "5", so a save with the defaults is "hidden\n5\n".
  std::snprintf(text, sizeof text, "%s\n%g\n", prefs.shown ? "shown" : "hidden", prefs.seconds);
  return WritePreferenceFile(GetGraphPreferencesPath(identifier), text);
}

}  // namespace quillmere::prefs
