// Audio buffers: each port's pointer array reaches its own channels, in both sample sizes.
#include "host/AudioBuffers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(AudioBuffers, PortsPointAtDistinctChannelsOfTheRequestedSize) {
  for (auto size : {clapHost::SampleSize::Float32, clapHost::SampleSize::Float64}) {
    const bool wide = size == clapHost::SampleSize::Float64;
    // A stereo main input, a mono sidechain and a stereo output.
    clapHost::AudioBuffers buffers({2, 1}, {2}, 16, size);
    ASSERT_EQ(buffers.inputCount(), 2u);
    ASSERT_EQ(buffers.outputCount(), 1u);
    EXPECT_EQ(buffers.inputs()[0].channel_count, 2u);
    EXPECT_EQ(buffers.inputs()[1].channel_count, 1u);

    std::set<const void*> channels;
    for (uint32_t p = 0; p < 2; ++p) {
      const clap_audio_buffer_t& port = buffers.inputs()[p];
      EXPECT_EQ(port.data32 == nullptr, wide);
      EXPECT_EQ(port.data64 == nullptr, !wide);
      for (uint32_t c = 0; c < port.channel_count; ++c) {
        const void* data = wide ? static_cast<const void*>(port.data64[c]) : port.data32[c];
        channels.insert(data);
        // Writing through the helper is seen through the CLAP pointer.
        buffers.setInput(p, c, 3, 0.5 + p + c);
        EXPECT_DOUBLE_EQ(wide ? port.data64[c][3] : port.data32[c][3], 0.5 + p + c);
      }
    }
    clap_audio_buffer_t& out = buffers.outputs()[0];
    for (uint32_t c = 0; c < 2; ++c) {
      channels.insert(wide ? static_cast<const void*>(out.data64[c]) : out.data32[c]);
      if (wide)
        out.data64[c][15] = -1.0 - c;
      else
        out.data32[c][15] = -1.0f - c;
      EXPECT_DOUBLE_EQ(buffers.output(0, c, 15), -1.0 - c);
    }
    EXPECT_EQ(channels.size(), 5u) << "every channel has its own storage";
  }
}

}  // namespace
