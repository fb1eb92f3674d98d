/*
 * Backs the fuzz support header. A failed check prints where and why to stderr, then aborts. The
 * scratch folder is one process-wide object, made on the first ScratchFolder call and removed with
 * its contents at exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fuzz {

void Fail(const char* file, int line, const char* condition, std::string_view what) {
  std::fprintf(stderr, "FUZZ FINDING at %s:%d: %.*s (%s)\n", file, line, static_cast<int>(what.size()), what.data(),
               condition);
  // Flushing first keeps the message even though abort skips normal stream cleanup.
  std::fflush(stderr);
  std::abort();
}

namespace {

struct Scratch {
  Scratch() {
    const char* base = std::getenv("VANTOR_FUZZ_SCRATCH");
    std::error_code ec;
    const std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path(ec);
    path = root / ("vantor-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, ec);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  // Function-local static: built on first call, destroyed at program exit, which removes the
  // folder.
  static const Scratch scratch;
  return scratch.path;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failure while flushing the data also counts.
  FUZZ_CHECK(out.good(), "cannot write the scratch file " + path.string());
}

}  // namespace fuzz
