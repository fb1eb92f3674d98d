// The oversampler round trip as the signal path uses it: level and purity of
// tones, the reported latency, the zeros of the first block, and block-size
// independence of the stream.
#include "plugin/Oversampler.h"

#include "tests/dsp/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using quillmere::EResamplerPhase;
using quillmere::GetOversamplerQuality;
using Oversampler = quillmere::Oversampler<2>;

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kFactor = 4;
constexpr int kMaxBlock = 1024;

struct Built {
  explicit Built(int quality) : oversampler(kFactor, quality, kMaxBlock, kHostRate) {
    oversampler.BuildResamplers();
  }
  Oversampler oversampler;
};

// Up, unity in between, down: what ProcessOversampledBlock does around the
// detector and gain stage. Block sizes cycle through `blockSizes`.
std::vector<double> RoundTrip(Oversampler& oversampler, const std::vector<double>& input,
                              const std::vector<int>& blockSizes, int channel = 0) {
  std::vector<double> output(input.size());
  std::vector<double> highRate(static_cast<size_t>(kFactor * kMaxBlock));
  size_t position = 0;
  for (size_t block = 0; position < input.size(); ++block) {
    const int frames = std::min<int>(blockSizes[block % blockSizes.size()], static_cast<int>(input.size() - position));
    const int count = oversampler.Upsample(channel, input.data() + position, frames, highRate.data());
    oversampler.Downsample(channel, highRate.data(), count, output.data() + position, frames);
    position += static_cast<size_t>(frames);
  }
  return output;
}

}  // namespace

TEST(Oversampler, QualityTableFallsBackToTwo) {
  for (const int quality : {-1, 6, 100}) {
    const auto q = GetOversamplerQuality(quality);
    EXPECT_EQ(q.transBandPercent, 10.0) << quality;
    EXPECT_EQ(q.attenuationDb, 120.0) << quality;
    EXPECT_EQ(q.phase, EResamplerPhase::kMinimum) << quality;
  }
  EXPECT_EQ(GetOversamplerQuality(5).phase, EResamplerPhase::kLinear);
}

// A tone through up and down conversion returns at its level, and everything
// else stays far below it: 110 dB for real time (quality 2), 140 dB offline (3).
TEST(Oversampler, RoundTripKeepsLevelAndPurity) {
  struct Case {
    int quality;
    double toneHz;
    double floorDb;
  };
  const Case cases[] = {{2, 1000.0, -110.0}, {2, 15000.0, -110.0}, {3, 1000.0, -140.0}, {3, 15000.0, -140.0}};
  constexpr int kFftSize = 1 << 16;
  constexpr int kSettle = 8160;  // a whole number of periods of both tones (48 and 16 samples)
  for (const Case& c : cases) {
    SCOPED_TRACE("quality " + std::to_string(c.quality) + " tone " + std::to_string(c.toneHz) + " Hz");
    Built built(c.quality);
    const double cycles = c.toneHz / kHostRate;
    const std::vector<double> input = dsptest::Sine(kSettle + kFftSize, cycles, 0.5);
    const std::vector<double> output = RoundTrip(built.oversampler, input, {512});
    const int fitLength = 48 * (kFftSize / 48);
    const double levelDb = dsptest::RatioDb(dsptest::FitTone(output, kSettle, fitLength, cycles).amplitude,
                                            dsptest::FitTone(input, kSettle, fitLength, cycles).amplitude);
    EXPECT_NEAR(levelDb, 0.0, 0.01);
    EXPECT_LE(dsptest::WorstSpuriousDb(output, kSettle, kFftSize, cycles), c.floorDb);
  }
}

// The reported latency is the delay of the round trip, for every quality.
TEST(Oversampler, ReportedLatencyIsTheRoundTripDelay) {
  for (int quality = 0; quality <= 5; ++quality) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    Built built(quality);
    const int latency = built.oversampler.GetLatency();
    EXPECT_GT(latency, 0);
    const double cycles = 100.0 / kHostRate;
    constexpr int kPeriod = 480;
    const int start = (latency / kPeriod + 4) * kPeriod;
    const int length = 20 * kPeriod;
    const std::vector<double> input = dsptest::Sine(start + length, cycles, 0.5);
    const std::vector<double> output = RoundTrip(built.oversampler, input, {kMaxBlock});
    EXPECT_NEAR(dsptest::MeasureDelay(input, output, start, length, cycles, latency), latency, 0.1);
  }
}

// Right after a build, and again after a rebuild, the stream starts with exactly
// `latency` zeros, whatever the block size; the signal follows at once.
TEST(Oversampler, FirstBlocksStartWithTheLatencyInZeros) {
  for (const int blockSize : {1, 7, 64, kMaxBlock}) {
    SCOPED_TRACE("block " + std::to_string(blockSize));
    Built built(2);
    const int latency = built.oversampler.GetLatency();
    const std::vector<double> input(static_cast<size_t>(latency + 200), 0.5);
    for (int build = 0; build < 2; ++build) {
      if (build == 1) built.oversampler.BuildResamplers();
      const std::vector<double> output = RoundTrip(built.oversampler, input, {blockSize});
      for (int n = 0; n < latency; ++n) ASSERT_EQ(output[static_cast<size_t>(n)], 0.0) << "sample " << n;
      EXPECT_NE(output[static_cast<size_t>(latency)], 0.0);
      // A step settles to its level.
      EXPECT_NEAR(output.back(), 0.5, 1e-3);
    }
  }
}

// The output stream does not depend on how the host cuts it into blocks, and the
// two channels are independent.
TEST(Oversampler, StreamIsIndependentOfBlockSizes) {
  const std::vector<double> input = dsptest::Sine(6000, 3000.0 / kHostRate, 0.5);
  const std::vector<double> silence(6000, 0.0);
  Built reference(2);
  const std::vector<double> expected = RoundTrip(reference.oversampler, input, {kMaxBlock});
  for (const std::vector<int>& blocks : std::vector<std::vector<int>>{{1}, {3, 1, 17}, {1000, 1, 1024, 5}}) {
    SCOPED_TRACE("first block size " + std::to_string(blocks.front()));
    Built built(2);
    EXPECT_EQ(RoundTrip(built.oversampler, silence, blocks, 1), silence);
    EXPECT_EQ(RoundTrip(built.oversampler, input, blocks, 0), expected);
  }
}

// Without converters (never built) nothing is produced and the host block is
// silent rather than stale.
TEST(Oversampler, UnbuiltOversamplerOutputsSilence) {
  Oversampler oversampler(kFactor, 2, kMaxBlock, kHostRate);
  std::vector<double> input(64, 0.5), highRate(256, 1.0), output(64, 1.0);
  EXPECT_EQ(oversampler.Upsample(0, input.data(), 64, highRate.data()), 0);
  oversampler.Downsample(0, highRate.data(), 0, output.data(), 64);
  EXPECT_EQ(output, std::vector<double>(64, 0.0));
  EXPECT_EQ(oversampler.GetLatency(), 0);
}

// What a host reset does on the audio thread: Clear() at the built quality, or
// SelectQuality() to the standby quality the build prepared. Either way the
// stream starts over exactly as from a fresh build at that quality.
TEST(Oversampler, ClearAndSelectQualityRestartLikeAFreshBuild) {
  const std::vector<double> junk = dsptest::Sine(3000, 5000.0 / kHostRate, 0.7);
  const std::vector<double> signal = dsptest::Sine(4000, 1234.0 / kHostRate, 0.5);
  for (const int quality : {2, 3, 2}) {
    SCOPED_TRACE("to quality " + std::to_string(quality));
    Oversampler used(kFactor, 2, kMaxBlock, kHostRate);
    used.SetStandbyQuality(3);
    used.BuildResamplers();
    RoundTrip(used, junk, {300});
    if (quality == 2) {
      used.Clear();
    } else {
      ASSERT_TRUE(used.SelectQuality(3));
    }
    Built fresh(quality);
    EXPECT_EQ(used.GetLatency(), fresh.oversampler.GetLatency());
    EXPECT_EQ(RoundTrip(used, signal, {512}), RoundTrip(fresh.oversampler, signal, {512}));
    // A quality the build did not prepare is refused and changes nothing.
    EXPECT_FALSE(used.SelectQuality(4));
    EXPECT_EQ(used.GetQuality(), quality);
  }
}

// The sidechain's oversampler is built up-only: it upsamples exactly as a full
// one and holds no down path.
TEST(Oversampler, UpOnlyBuildUpsamplesAlike) {
  const std::vector<double> input = dsptest::Sine(kMaxBlock, 2500.0 / kHostRate, 0.5);
  Built full(2);
  Oversampler upOnly(kFactor, 2, kMaxBlock, kHostRate);
  upOnly.SetUpOnly(true);
  upOnly.BuildResamplers();
  EXPECT_EQ(upOnly.GetDownConverter(0), nullptr);
  std::vector<double> expected(kFactor * kMaxBlock), actual(kFactor * kMaxBlock);
  ASSERT_EQ(upOnly.Upsample(1, input.data(), kMaxBlock, actual.data()),
            full.oversampler.Upsample(1, input.data(), kMaxBlock, expected.data()));
  EXPECT_EQ(actual, expected);
}
