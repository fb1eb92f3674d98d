// Chunked, failure-injecting byte streams of the test host.
#include "host/Streams.h"

#include <algorithm>
#include <cstring>

namespace clapHost {

InputStream::InputStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  stream_.ctx = this;
  stream_.read = [](const clap_istream_t* s, void* buffer, uint64_t size) {
    return static_cast<InputStream*>(s->ctx)->read(buffer, size);
  };
}

int64_t InputStream::read(void* buffer, uint64_t size) {
  // The counter also advances on calls that fail, so failFromCall counts every call made,
  // including earlier failures.
  const std::size_t call = calls_++;
  if (failFromCall_ && call >= *failFromCall_)
    return -1;
  // The count is clamped to what is left: 10 bytes with maxChunk 4 are read as 4, 4 and 2, then 0
  // at the end.
  uint64_t n = std::min<uint64_t>(size, bytes_.size() - position_);
  if (maxChunk_ > 0)
    n = std::min<uint64_t>(n, maxChunk_);
  if (n > 0)
    std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return static_cast<int64_t>(n);
}

OutputStream::OutputStream() {
  stream_.ctx = this;
  stream_.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) {
    return static_cast<OutputStream*>(s->ctx)->write(buffer, size);
  };
}

int64_t OutputStream::write(const void* buffer, uint64_t size) {
  const std::size_t call = calls_++;
  if (failFromCall_ && call >= *failFromCall_)
    return -1;
  // Only the first n bytes are kept and n is returned, so a writer must loop until everything is
  // accepted.
  uint64_t n = size;
  if (maxChunk_ > 0)
    n = std::min<uint64_t>(n, maxChunk_);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), bytes, bytes + n);
  return static_cast<int64_t>(n);
}

}  // namespace clapHost
