// Byte streams for state save and load, with a per-call chunk limit (plug-ins must loop
// until everything is moved) and failure injection on a chosen call.
#pragma once

#include "trellis/clap/abi/clap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace clapHost {

class InputStream {
public:
  explicit InputStream(std::vector<uint8_t> bytes = {});
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  const clap_istream_t* clap() const { return &stream_; }

  // At most this many bytes per read call (0: no limit).
  void setMaxChunk(std::size_t bytes) { maxChunk_ = bytes; }
  // The read call with this 0-based number returns -1 (and every later call too).
  void failFromCall(std::size_t callIndex) { failFromCall_ = callIndex; }

  std::size_t position() const { return position_; }
  std::size_t readCalls() const { return calls_; }

private:
  int64_t read(void* buffer, uint64_t size);

  clap_istream_t stream_{};
  std::vector<uint8_t> bytes_;
  std::size_t position_ = 0;
  std::size_t maxChunk_ = 0;
  std::optional<std::size_t> failFromCall_;
  std::size_t calls_ = 0;
};

class OutputStream {
public:
  OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  const clap_ostream_t* clap() const { return &stream_; }

  // At most this many bytes accepted per write call (0: no limit).
  void setMaxChunk(std::size_t bytes) { maxChunk_ = bytes; }
  // The write call with this 0-based number returns -1 (and every later call too).
  void failFromCall(std::size_t callIndex) { failFromCall_ = callIndex; }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::size_t writeCalls() const { return calls_; }

private:
  int64_t write(const void* buffer, uint64_t size);

  clap_ostream_t stream_{};
  std::vector<uint8_t> bytes_;
  std::size_t maxChunk_ = 0;
  std::optional<std::size_t> failFromCall_;
  std::size_t calls_ = 0;
};

}  // namespace clapHost
