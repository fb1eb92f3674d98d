// The per-block route from host buffers to ProcessBlock and back: connection,
// 32-bit conversion, silence on unconnected channels, and blocks longer than
// the block size.
#include <gtest/gtest.h>

#include <vector>

#include "trellis/IProcessor.h"

namespace trellis {
namespace {

// Only the I/O string and the latency are set; every other field keeps its default.
Config ConfigWithIO(const char* io, int latency = 0) {
  Config config;
  config.channelIOStr = io;
  config.latency = latency;
  return config;
}

// out[c] = 2 * main[c] + 10 * sidechain[c]: any sidechain leak shows up in the
// output. Reads every input and writes every output it is given, so a pointer
// into a too-short buffer is caught by AddressSanitizer.
class MixingProcessor : public IProcessor {
 public:
  using IProcessor::IProcessor;

  // Records each call's frame count and output pointers. The sidechain is read only when the
  // widest configuration has at least 4 inputs, as "2.2" does; it then takes inputs 2 and 3 for
  // outputs 0 and 1.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    chunkSizes.push_back(nFrames);
    // Copies every output pointer up to the maximum channel count, so tests can tell a host buffer
    // from scratch.
    lastOutputs.assign(outputs, outputs + MaxNChannels(kOutput));
    const bool hasSidechain = MaxNChannels(kInput) >= 4;
    for (int c = 0; c < MaxNChannels(kOutput); ++c) {
      for (int i = 0; i < nFrames; ++i) {
        // Example: main 1.0 and sidechain 1.0 give 2 + 10 = 12, as the test at 255 expects.
        const double sidechain = hasSidechain ? inputs[c + 2][i] : 0.0;
        outputs[c][i] = 2.0 * inputs[c][i] + 10.0 * sidechain;
      }
    }
  }

  std::vector<int> chunkSizes;
  std::vector<double*> lastOutputs;
};

template <typename Sample>
struct HostChannels {
  // Owns one sample vector per channel plus the raw pointer array a host would pass; the pointers
  // are taken once, so a vector must never change size afterwards.
  HostChannels(int nChannels, int nFrames, Sample fill = 0)
      : samples(nChannels, std::vector<Sample>(nFrames, fill)) {
    for (auto& channel : samples) pointers.push_back(channel.data());
  }
  std::vector<std::vector<Sample>> samples;
  std::vector<Sample*> pointers;
};

// Distinct, exactly representable values per channel and frame.
template <typename Sample>
HostChannels<Sample> Ramp(int nChannels, int nFrames) {
  HostChannels<Sample> host(nChannels, nFrames);
  for (int c = 0; c < nChannels; ++c)
    for (int i = 0; i < nFrames; ++i) host.samples[c][i] = Sample(0.25 * (c + 1) + 0.0078125 * i);
  return host;
}

// What the CLAP binding does each block: disconnect all, connect the host's
// channels in port order, attach, process.
template <typename Sample>
void RunBlock(IProcessor& processor, HostChannels<Sample>& in, HostChannels<Sample>& out, int nFrames) {
  const int nIn = static_cast<int>(in.pointers.size());
  const int nOut = static_cast<int>(out.pointers.size());
  // Disconnecting every channel before connecting the current ones keeps channels from an earlier,
  // wider block from reading as connected, which the test at 249 relies on.
  processor.SetChannelConnections(kInput, 0, processor.MaxNChannels(kInput), false);
  processor.SetChannelConnections(kInput, 0, nIn, true);
  processor.SetChannelConnections(kOutput, 0, processor.MaxNChannels(kOutput), false);
  processor.SetChannelConnections(kOutput, 0, nOut, true);
  processor.AttachBuffers(kInput, 0, nIn, in.pointers.data(), nFrames);
  processor.AttachBuffers(kOutput, 0, nOut, out.pointers.data(), nFrames);
  // Sample{} only selects the sample type; its value is unused.
  processor.ProcessBuffers(Sample{}, nFrames);
}

template <typename Sample>
void ExpectDoubledMain(const HostChannels<Sample>& in, const HostChannels<Sample>& out, int nFrames) {
  // Output channel c is compared with input channel c; ASSERT stops at the first mismatch instead
  // of reporting every frame.
  for (std::size_t c = 0; c < out.samples.size(); ++c)
    for (int i = 0; i < nFrames; ++i)
      ASSERT_EQ(out.samples[c][i], Sample(2.0 * in.samples[c][i])) << "channel " << c << " frame " << i;
}

// Vantor's I/O string with only 2 input channels: inputs 2 and 3 stay unconnected and add nothing,
// so the output is exactly twice the main.
TEST(ProcessorBuffers, StereoMainWithoutSidechainReadsSilenceOnTheSidechain) {
  MixingProcessor processor(ConfigWithIO("1-1 1.1-1 1.2-1 2-2 2.1-2 2.2-2"));
  processor.SetBlockSize(16);
  auto in = Ramp<double>(2, 16);
  HostChannels<double> out(2, 16);
  RunBlock(processor, in, out, 16);

  EXPECT_EQ(processor.NChannelsConnected(kInput), 2);
  EXPECT_EQ(processor.NChannelsConnected(kOutput), 2);
  EXPECT_FALSE(processor.IsChannelConnected(kInput, 2));
  EXPECT_FALSE(processor.IsChannelConnected(kInput, 3));
  ExpectDoubledMain(in, out, 16);
}

TEST(ProcessorBuffers, ThirtyTwoBitBuffersAreConvertedBothWays) {
  MixingProcessor processor(ConfigWithIO("2-2"));
  processor.SetBlockSize(8);
  HostChannels<float> in(2, 8);
  in.samples[0] = {0.1f, -0.3f, 1e-20f, 1.0e30f, 0.0f, -1.0f, 0.5f, 0.75f};
  in.samples[1].assign(8, -0.2f);
  // Prefilled with 99 so any frame left unwritten shows up.
  HostChannels<float> out(2, 8, 99.0f);
  RunBlock(processor, in, out, 8);

  // Doubling a float is exact in double and again after rounding back.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(out.samples[c][i], static_cast<float>(2.0 * double(in.samples[c][i]))) << c << "/" << i;
  // The plug-in wrote into scratch, not into the host's 32-bit buffer.
  EXPECT_NE(processor.lastOutputs[0], nullptr);
  // Cast to void* because the pointer types differ (double* against float*).
  EXPECT_NE(static_cast<void*>(processor.lastOutputs[0]), static_cast<void*>(out.pointers[0]));
}

TEST(ProcessorBuffers, SidechainConvertedInAnEarlierBlockReadsSilenceOnceDisconnected) {
  MixingProcessor processor(ConfigWithIO("2-2 2.2-2"));
  processor.SetBlockSize(8);
  HostChannels<float> withSidechain(4, 8, 1.0f);
  HostChannels<float> out(2, 8);
  RunBlock(processor, withSidechain, out, 8);
  // All four inputs are 1.0: 2 * 1 + 10 * 1 = 12.
  EXPECT_EQ(out.samples[0][0], 12.0f);

  auto mainOnly = Ramp<float>(2, 8);
  // Only two channels now; a leftover converted sidechain would add 10 to every output.
  RunBlock(processor, mainOnly, out, 8);
  ExpectDoubledMain(mainOnly, out, 8);
}

TEST(ProcessorBuffers, UnconnectedOutputsAndNullHostChannelsUseScratch) {
  MixingProcessor processor(ConfigWithIO("2-2"));
  processor.SetBlockSize(8);
  auto in = Ramp<double>(2, 8);
  in.pointers[1] = nullptr;  // a host that hands a null channel: read as silence
  HostChannels<double> out(1, 8);
  RunBlock(processor, in, out, 8);

  EXPECT_EQ(processor.NChannelsConnected(kOutput), 1);
  // Two pointers because MaxNChannels(kOutput) is 2, although the host supplied one.
  ASSERT_EQ(processor.lastOutputs.size(), 2u);
  // The connected double output is written in place; the unconnected one gets a non-null scratch
  // buffer.
  EXPECT_EQ(processor.lastOutputs[0], out.pointers[0]);
  EXPECT_NE(processor.lastOutputs[1], nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.samples[0][i], 2.0 * in.samples[0][i]);
}

template <typename Sample>
class ProcessorOversizedBlock : public ::testing::Test {};
using SampleTypes = ::testing::Types<double, float>;
// Runs each typed test below once with double and once with float.
TYPED_TEST_SUITE(ProcessorOversizedBlock, SampleTypes);

// A host that ignores its own maximum: scratch buffers are 32 frames, the
// block is 100. The unconnected sidechain makes ProcessBlock read scratch.
TYPED_TEST(ProcessorOversizedBlock, IsProcessedInChunksNoLongerThanTheBlockSize) {
  MixingProcessor processor(ConfigWithIO("2-2 2.2-2"));
  processor.SetBlockSize(32);
  auto in = Ramp<TypeParam>(2, 100);
  HostChannels<TypeParam> out(2, 100);
  RunBlock(processor, in, out, 100);

  // 100 frames in chunks of at most 32: 32 + 32 + 32 + 4.
  EXPECT_EQ(processor.chunkSizes, (std::vector<int>{32, 32, 32, 4}));
  ExpectDoubledMain(in, out, 100);
}

// The block size is still 0 (see 330), so ProcessBlock is never called and every output, prefilled
// with 7, comes back as 0.
TYPED_TEST(ProcessorOversizedBlock, BeforeABlockSizeIsSetTheBlockIsRefusedAndSilenced) {
  MixingProcessor processor(ConfigWithIO("2-2"));
  auto in = Ramp<TypeParam>(2, 10);
  HostChannels<TypeParam> out(2, 10, TypeParam(7));
  RunBlock(processor, in, out, 10);

  EXPECT_TRUE(processor.chunkSizes.empty());
  for (const auto& channel : out.samples)
    for (TypeParam sample : channel) EXPECT_EQ(sample, TypeParam(0));
}

TEST(ProcessorBuffers, PassThroughDelaysEveryChannelByTheLatencyAcrossChunks) {
  // Latency 3 with blocks of 4: the delay has to carry samples across chunk borders.
  MixingProcessor processor(ConfigWithIO("2-2", 3));
  processor.SetBlockSize(4);
  // The delay is set up after the block size and before any pass-through.
  processor.InitLatencyDelay();
  HostChannels<double> in(2, 10);
  in.samples[0][0] = 1.0;
  in.samples[1][5] = -1.0;
  // Prefilled with 5 so the three leading delay frames must be written as zeros.
  HostChannels<double> out(2, 10, 5.0);
  processor.SetChannelConnections(kInput, 0, 2, true);
  processor.SetChannelConnections(kOutput, 0, 2, true);
  processor.AttachBuffers(kInput, 0, 2, in.pointers.data(), 10);
  processor.AttachBuffers(kOutput, 0, 2, out.pointers.data(), 10);
  processor.PassThroughBuffers(10);

  const std::vector<double> expected0 = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  // The -1 at frame 5 comes out at frame 8, in the last chunk (frames 8-9), after crossing the
  // border at frame 8.
  const std::vector<double> expected1 = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0};
  EXPECT_EQ(out.samples[0], expected0);
  EXPECT_EQ(out.samples[1], expected1);
  // Pass-through never calls ProcessBlock.
  EXPECT_TRUE(processor.chunkSizes.empty());
}

TEST(ProcessorState, InitialValuesAndSamplesPerBeat) {
  IProcessor processor(ConfigWithIO("2-2"));
  EXPECT_EQ(processor.GetSampleRate(), 48000.0);
  EXPECT_EQ(processor.GetBlockSize(), 0);
  EXPECT_EQ(processor.GetTailSize(), 0);
  EXPECT_FALSE(processor.GetBypassed());
  EXPECT_FALSE(processor.GetRenderingOffline());
  const TimeInfo& time = processor.GetTimeInfo();
  EXPECT_EQ(time.tempo, 120.0);
  EXPECT_EQ(time.samplePos, -1.0);
  EXPECT_EQ(time.numerator, 4);
  EXPECT_EQ(time.denominator, 4);
  EXPECT_FALSE(time.transportIsRunning);

  // 48000 samples/s * 60 / 120 bpm = 24000.
  EXPECT_EQ(processor.GetSamplesPerBeat(), 24000.0);
  TimeInfo stopped;
  stopped.tempo = 0.0;
  processor.SetTimeInfo(stopped);
  // A tempo of 0 gives 0, not a division by zero.
  EXPECT_EQ(processor.GetSamplesPerBeat(), 0.0);

  processor.SetTailSize(IProcessor::kTailInfinite);
  EXPECT_TRUE(processor.GetTailIsInfinite());
}

}  // namespace
}  // namespace trellis
