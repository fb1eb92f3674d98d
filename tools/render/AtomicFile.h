// Writes a file so that readers only ever see the old file or the complete new one:
// the bytes go to a temporary file in the same directory, which is synced and then
// renamed over the target. A file that is never committed is removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::render {

class AtomicFile {
public:
  explicit AtomicFile(std::string targetPath);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Where the writer puts the bytes (created empty, so a missing or read-only
  // directory fails here, before any work is done).
  const std::string& temporaryPath() const { return temporaryPath_; }
  const std::string& targetPath() const { return targetPath_; }

  // fsync, then rename over the target. Throws RenderError.
  void commit();

private:
  std::string targetPath_;
  std::string temporaryPath_;
  bool committed_ = false;
};

// Checks that a file can be created in the directory of `path`; throws RenderError.
void requireWritableDirectory(const std::string& path);

// The whole byte string through an AtomicFile.
void writeBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> readAllBytes(const std::string& path);

}  // namespace quillmere::render
