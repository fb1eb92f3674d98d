// Temporary file, fsync and rename: the output appears whole or not at all.
#include "tools/render/AtomicFile.h"

#include "tools/render/RenderError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quillmere::render {

namespace {

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string systemError() { return std::strerror(errno); }

}  // namespace

AtomicFile::AtomicFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
  // mkstemp needs a writable template; the name starts with a dot so that a crash
  // leaves an obviously temporary file, never something that looks like the output.
  const std::string directory = directoryOf(targetPath_);
  const std::string baseName = targetPath_.substr(targetPath_.find_last_of('/') + 1);
  std::string pattern = directory + "/." + baseName + ".tmp-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) throw RenderError("cannot write " + targetPath_ + ": " + systemError());
  ::close(fd);
  temporaryPath_ = buffer.data();
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

void AtomicFile::commit() {
  const int fd = ::open(temporaryPath_.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    const std::string why = systemError();
    if (fd >= 0) ::close(fd);
    throw RenderError("cannot write " + targetPath_ + ": " + why);
  }
  ::close(fd);
  // The default mkstemp mode is 0600; an output file should carry the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporaryPath_.c_str(), 0666 & ~mask);
  if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
    throw RenderError("cannot write " + targetPath_ + ": " + systemError());
  committed_ = true;
  // Make the rename itself durable.
  const int dirFd = ::open(directoryOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void requireWritableDirectory(const std::string& path) {
  const std::string directory = directoryOf(path);
  if (::access(directory.c_str(), W_OK | X_OK) != 0)
    throw RenderError("cannot write " + path + ": directory " + directory + ": " + systemError());
}

void writeBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  AtomicFile file(path);
  {
    std::ofstream out(file.temporaryPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw RenderError("cannot write " + path);
  }
  file.commit();
}

std::vector<uint8_t> readAllBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RenderError("cannot read " + path + ": " + systemError());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quillmere::render
