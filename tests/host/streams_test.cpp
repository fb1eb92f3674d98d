// Streams: chunk limits move everything in several calls; injected failures return -1.
#include "host/Streams.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Bytes count up from 1 and wrap at 256, so every size used here is distinct and order errors
// show.
std::vector<uint8_t> bytes(std::size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{1});
  return v;
}

TEST(Streams, ChunkedReadsAndWritesMoveEveryByteInOrder) {
  struct Case {
    std::size_t size, maxChunk, expectedCalls;  // calls until a short read / all written
  };
  // With 96 bytes and chunk 7: 13 full reads cover 91 bytes, one read takes the last 5, and one
  // read returns 0, making 15 calls. Chunk 0 means no limit (96, then 0: 2 calls), and size 0
  // needs only the empty read.
  const Case cases[] = {{96, 0, 2}, {96, 1, 97}, {96, 7, 15}, {96, 96, 2}, {0, 4, 1}};
  for (const auto& c : cases) {
    const auto source = bytes(c.size);
    clapHost::InputStream in(source);
    in.setMaxChunk(c.maxChunk);
    std::vector<uint8_t> got;
    uint8_t buffer[128];
    for (;;) {
      const int64_t n = in.clap()->read(in.clap(), buffer, sizeof(buffer));
      ASSERT_GE(n, 0);
      if (n == 0)
        break;
      got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, source) << "size " << c.size << " chunk " << c.maxChunk;
    EXPECT_EQ(in.readCalls(), c.expectedCalls) << "size " << c.size << " chunk " << c.maxChunk;

    clapHost::OutputStream out;
    out.setMaxChunk(c.maxChunk);
    std::size_t written = 0;
    while (written < source.size()) {
      const int64_t n = out.clap()->write(out.clap(), source.data() + written, source.size() - written);
      // A write that returned 0 would loop forever, so progress is asserted.
      ASSERT_GT(n, 0);
      written += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(out.bytes(), source) << "size " << c.size << " chunk " << c.maxChunk;
  }
}

TEST(Streams, FailureFromTheChosenCallOn) {
  clapHost::InputStream in(bytes(16));
  in.setMaxChunk(4);
  // Call 0 still succeeds with 4 bytes; from call 1 on, every read returns -1.
  in.failFromCall(1);
  uint8_t buffer[16];
  EXPECT_EQ(in.clap()->read(in.clap(), buffer, 16), 4);
  EXPECT_EQ(in.clap()->read(in.clap(), buffer, 16), -1);
  EXPECT_EQ(in.clap()->read(in.clap(), buffer, 16), -1);

  clapHost::OutputStream out;
  // From the very first write it fails, and nothing is stored.
  out.failFromCall(0);
  EXPECT_EQ(out.clap()->write(out.clap(), buffer, 16), -1);
  EXPECT_TRUE(out.bytes().empty());
}

}  // namespace
