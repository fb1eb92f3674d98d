// The compressor's worked numbers, measured through the built plug-in.
#include <algorithm>
#include <cmath>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

double NormThreshold(double db) { return (db + 60.0) / 60.0; }

class SignalPath : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    Activate(kRate, kBlock);
  }

  // Stereo blocks of a square wave whose peak follows gainAt(sample index);
  // returns the output's peak over the last `measure` samples.
  template <typename Gain>
  double Run(int nSamples, Gain gainAt, int measure = kBlock) {
    clapHost::AudioBuffers buffers({2}, {2}, kBlock, clapHost::SampleSize::Float64);
    double peak = 0.0;
    for (int start = 0; start < nSamples; start += kBlock) {
      for (uint32_t i = 0; i < kBlock; ++i) {
        const double x = gainAt(start + int(i)) * ((i % 2) ? -1.0 : 1.0);
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, x);
      }
      plugin->process(buffers);
      for (uint32_t i = 0; i < kBlock; ++i) {
        if (start + int(i) >= nSamples - measure) peak = std::max(peak, std::fabs(buffers.output(0, 0, i)));
      }
    }
    return peak;
  }
};

struct SteadyCase {
  const char* name;
  double thresholdDb;
  int ratioIndex;
  bool autoMakeup;
  double inputDb;
  double expectedOutputDb;
};

TEST_F(SignalPath, SteadyStateGainReductionAndMakeup) {
  const SteadyCase cases[] = {
      {"4:1, 10 dB over", -20, 0, false, -10, -17.5},
      {"4:1 with auto makeup", -20, 0, true, -10, -17.5 + 0.5 * (20 - 20.0 / 3)},
      {"8:1", -20, 1, false, -10, -10 - 10 * 7.0 / 8},
      {"12:1", -20, 2, false, -10, -10 - 10 * 11.0 / 12},
      {"20:1", -30, 3, false, -10, -10 - 20 * 19.0 / 20},
      {"below threshold", -20, 0, false, -26, -26},
      {"threshold 0 dB gives no auto makeup", 0, 0, true, -10, -10},
  };
  for (const SteadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    plugin->reset();
    SetParam(kThreshold, NormThreshold(c.thresholdDb));
    SetParam(kRatio, c.ratioIndex);
    SetParam(kAutoMakeup, c.autoMakeup ? 1 : 0);
    const double amplitude = DbToLinear(c.inputDb);
    // Long enough for the envelope to forget the threshold's glide from the previous case.
    const double peak = Run(3 * int(kRate), [&](int) { return amplitude; });
    EXPECT_NEAR(LinearToDb(peak), c.expectedOutputDb, 0.01);
  }
}

TEST_F(SignalPath, AllInStartsAt12To1AndTransientsPushItTowards16To1) {
  SetParam(kThreshold, NormThreshold(-20));
  SetParam(kRatio, 4);
  const double amplitude = DbToLinear(-10);
  // A level that rises gently never jumps 5 dB past the envelope: 12:1.
  const int fadeIn = int(kRate);  // 1 s
  double peak = Run(2 * fadeIn, [&](int n) { return amplitude * std::min(1.0, double(n) / fadeIn); });
  EXPECT_NEAR(LinearToDb(peak) + 10, -10 * 11.0 / 12, 0.01) << "-9.17 dB of gain reduction";

  // A hard transient from silence boosts the ratio to nearly 16:1 ...
  plugin->reset();
  peak = Run(int(0.01 * kRate), [&](int) { return amplitude; });
  const double grDb = LinearToDb(peak) + 10;
  EXPECT_LT(grDb, -9.3);
  EXPECT_GE(grDb, -9.375 - 1e-9);
  // ... and the boost falls back once the level is steady.
  peak = Run(int(5 * kRate), [&](int) { return amplitude; });
  EXPECT_NEAR(LinearToDb(peak) + 10, -10 * 11.0 / 12, 0.02);
}

TEST_F(SignalPath, ParallelFullyDryReturnsTheInputExactly) {
  SetParam(kThreshold, NormThreshold(-40));
  SetParam(kRatio, 3);
  SetParam(kImpetus, 0.5);
  SetParam(kParallel, 1.0);
  clapHost::AudioBuffers buffers({2}, {2}, kBlock, clapHost::SampleSize::Float64);
  uint32_t seed = 12345;
  for (int block = 0; block < 40; ++block) {
    for (uint32_t i = 0; i < kBlock; ++i) {
      seed = seed * 1664525u + 1013904223u;
      buffers.setInput(0, 0, i, (int32_t(seed) / 2147483648.0) * 0.9);
      buffers.setInput(0, 1, i, (int32_t(seed * 7u) / 2147483648.0) * 0.9);
    }
    plugin->process(buffers);
    if (block < 10) continue;  // the Parallel control glides in over 1 ms
    for (uint32_t i = 0; i < kBlock; ++i)
      for (uint32_t c = 0; c < 2; ++c)
        ASSERT_EQ(buffers.output(0, c, i), buffers.input(0, c, i)) << "block " << block << " frame " << i << " channel " << c;
  }
}

TEST_F(SignalPath, DetectorHighPassIsBypassedAtExactly10Hz) {
  // A steady DC level 10 dB over the threshold: the unfiltered detector
  // compresses it, a high-passed detector soon sees nothing.
  SetParam(kThreshold, NormThreshold(-20));
  const double amplitude = DbToLinear(-10);
  auto runDc = [&] {
    clapHost::AudioBuffers buffers({2}, {2}, kBlock, clapHost::SampleSize::Float64);
    buffers.fillInputs(amplitude);
    for (int b = 0; b < 3 * int(kRate) / int(kBlock); ++b) plugin->process(buffers);
    return buffers.output(0, 0, kBlock - 1);
  };
  SetParam(kDetectorHPF, 0.0);  // 10 Hz
  EXPECT_NEAR(LinearToDb(runDc()), -17.5, 0.01);
  plugin->reset();
  SetParam(kDetectorHPF, 0.5 / 190.0);  // 10.5 Hz
  EXPECT_NEAR(LinearToDb(runDc()), -10.0, 0.05);
}

TEST_F(SignalPath, ImpetusRaisesQuietSignalsAndLeavesFullScale) {
  SetParam(kImpetus, 1.0);  // amount 0.5, gain 2
  EXPECT_NEAR(LinearToDb(Run(int(0.1 * kRate), [](int) { return 0.001; })), LinearToDb(0.001 * 2 * (1 - 0.0005)),
              1e-6);
  EXPECT_NEAR(Run(int(0.1 * kRate), [](int) { return 1.0; }), 1.0, 1e-12);
}

// The saturator k y (1 - a|y|) peaks at |y| = 1 / (2a) and would fold over
// beyond it (a full-scale input with +20 dB of makeup came out inverted and
// far louder). Up to the peak it is untouched; louder samples are held there.
TEST_F(SignalPath, ImpetusIsExactUpToItsPeakAndHoldsThePeakAbove) {
  SetParam(kCompensation, 1.0);  // +20 dB
  SetParam(kImpetus, 1.0);       // a = 0.5, k = 2: the peak is at |y| = 1
  const double a = 0.5, k = 2.0;
  const double makeup = std::exp(20.0 * 0.11512925464970228);
  Run(int(0.1 * kRate), [](int) { return 0.0; });  // the controls settle

  // A ramp from -1 to 1 in blocks; with the threshold at 0 dB nothing is
  // compressed, so y = x x makeup exactly.
  constexpr int kRamp = 8 * kBlock;
  clapHost::AudioBuffers buffers({2}, {2}, kBlock, clapHost::SampleSize::Float64);
  double previous = -INFINITY;
  int below = 0, above = 0;
  for (int start = 0; start < kRamp; start += kBlock) {
    for (uint32_t i = 0; i < kBlock; ++i) {
      const double x = -1.0 + 2.0 * (start + int(i)) / (kRamp - 1);
      buffers.setInput(0, 0, i, x);
      buffers.setInput(0, 1, i, x);
    }
    plugin->process(buffers);
    for (uint32_t i = 0; i < kBlock; ++i) {
      const double y = buffers.input(0, 0, i) * makeup;
      const double out = buffers.output(0, 0, i);
      if (std::fabs(y) <= 1.0 / (2.0 * a)) {
        ++below;
        ASSERT_EQ(out, k * y * (1.0 - std::fabs(a * y))) << "y = " << y;
      } else {
        ++above;
        ASSERT_EQ(std::fabs(out), k / (4.0 * a)) << "y = " << y;
      }
      ASSERT_GE(out, previous) << "monotonic, y = " << y;
      previous = out;
    }
  }
  EXPECT_GT(below, 100);
  EXPECT_GT(above, 100);
}

TEST_F(SignalPath, ImpetusNeverExceedsItsPeakWithHeavyMakeup) {
  // Compensation +20 dB and Auto Makeup at a -60 dB threshold: 40 dB of
  // makeup on a full-scale square.
  for (double impetus : {1.0, 0.5, 0.1}) {
    SCOPED_TRACE(impetus);
    plugin->reset();
    SetParam(kThreshold, NormThreshold(-60));
    SetParam(kCompensation, 1.0);
    SetParam(kAutoMakeup, 1);
    SetParam(kImpetus, impetus);
    const double a = std::pow(1.11, 100 * impetus) / 34064.17526964438 * 0.5;
    const double peak = Run(int(0.5 * kRate), [](int) { return 1.0; }, int(0.5 * kRate));
    EXPECT_LE(peak, 1.0 / (1.0 - a) / (4.0 * a) * (1 + 1e-12));
  }
}

}  // namespace
}  // namespace vantorTest
