// A scratch directory for tests that need real files; removed with its contents.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gfxtest {

// Owns a fresh directory under the system temp path for the object's lifetime; copying is deleted
// so only one instance ever removes it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-gfx-XXXXXX").string();
    // mkdtemp creates the directory and replaces the trailing XXXXXX in place with a unique
    // suffix, which is why the pattern is passed as a mutable buffer.
    root_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // Creates any missing parent directories, so "a/b/c.png" works on an empty root; bytes are
  // written unchanged in binary mode.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  std::filesystem::path MakeDir(const std::string& relative) const {
    const std::filesystem::path dir = root_ / relative;
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace gfxtest
