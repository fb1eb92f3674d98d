// What the fuzz targets share: reading structured choices out of the fuzz
// input, a private scratch folder for the files a target must hand over by
// path, and a check that stops the run with a message (a finding).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Aborts with `what` when `condition` is false: libFuzzer records the input,
// a replay test fails.
#define FUZZ_CHECK(condition, what) \
  ((condition) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #condition, what))
[[noreturn]] void Fail(const char* file, int line, const char* condition, std::string_view what);

// Takes values from the front of the input; once it runs dry every value is 0
// and every span empty, so any input length is a valid program.
class InputReader {
public:
  InputReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T take() {
    T value{};
    const std::size_t n = std::min(sizeof(T), size_ - pos_);
    if (n) std::memcpy(&value, data_ + pos_, n);
    pos_ += n;
    return value;
  }
  // Up to `n` bytes.
  std::span<const uint8_t> bytes(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::span<const uint8_t> out(data_ + pos_, n);
    pos_ += n;
    return out;
  }
  std::span<const uint8_t> rest() { return bytes(size_ - pos_); }
  std::size_t remaining() const { return size_ - pos_; }
  bool empty() const { return pos_ >= size_; }

private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A folder of this process's own ($VANTOR_FUZZ_SCRATCH or the temporary
// folder, then "vantor-fuzz-<pid>"), created on first use and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `path`, replacing what was there.
void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace fuzz
