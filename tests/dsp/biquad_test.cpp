// Cookbook biquad: responses against the cookbook's analytic values, the
// difference equation against the computed response, and parameter smoothing.
#include "plugin/dsp/rbjfilter.h"

#include "tests/dsp/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A filter settled at its targets, as after a reset.
rbjfilter Settled(EFilterType type, long sampleRate, double frequencyHz, double q, double gainDb) {
  rbjfilter filter;
  filter.type = type;
  filter.sampleRate = sampleRate;
  filter.frequencyHz = frequencyHz;
  filter.Q = q;
  filter.gainDb = gainDb;
  filter.InitializeState();
  filter.SmoothParameters();
  return filter;
}

void ExpectSameCoefficients(const rbjfilter& a, const rbjfilter& b) {
  EXPECT_DOUBLE_EQ(a.b0, b.b0);
  EXPECT_DOUBLE_EQ(a.b1, b.b1);
  EXPECT_DOUBLE_EQ(a.b2, b.b2);
  EXPECT_DOUBLE_EQ(a.a1, b.a1);
  EXPECT_DOUBLE_EQ(a.a2, b.a2);
}

constexpr double kButterworthQ = 0.70710678118654752;

}  // namespace

// Gains the cookbook designs guarantee: LP/HP have gain Q at f0, peaking has its
// full gain at f0, shelves half their gain at f0 and the full gain at their end
// of the spectrum, the band-passes Q (skirt) or 0 dB (peak) at f0.
TEST(RbjFilter, ResponseMatchesCookbook) {
  struct Case {
    const char* name;
    EFilterType type;
    long sampleRate;
    double frequencyHz, q, gainDb;
    double probeHz, expectedDb;
  };
  const Case cases[] = {
      {"high-pass 100 Hz at f0", kHighPass, 44100, 100.0, kButterworthQ, 0.0, 100.0, -3.0103},
      {"high-pass 100 Hz at Nyquist", kHighPass, 44100, 100.0, kButterworthQ, 0.0, 22050.0, 0.0},
      {"high-pass 100 Hz one octave down", kHighPass, 44100, 100.0, kButterworthQ, 0.0, 50.0, -12.3045},
      {"low-pass 1 kHz at f0", kLowPass, 48000, 1000.0, kButterworthQ, 0.0, 1000.0, -3.0103},
      {"low-pass 1 kHz near DC", kLowPass, 48000, 1000.0, kButterworthQ, 0.0, 5.0, 0.0},
      {"low-pass 1 kHz Q 2 at f0", kLowPass, 48000, 1000.0, 2.0, 0.0, 1000.0, 6.0206},
      {"peaking +6 dB at f0", kPeaking, 48000, 1000.0, 1.0, 6.0, 1000.0, 6.0},
      {"peaking -12 dB at f0", kPeaking, 48000, 2500.0, 0.5, -12.0, 2500.0, -12.0},
      {"peaking -12 dB near DC", kPeaking, 48000, 2500.0, 0.5, -12.0, 2.0, 0.0},
      {"band-pass skirt Q 2 at f0", kBandPassSkirt, 44100, 2000.0, 2.0, 0.0, 2000.0, 6.0206},
      {"band-pass peak at f0", kBandPassPeak, 44100, 2000.0, 2.0, 0.0, 2000.0, 0.0},
      {"all-pass at 300 Hz", kAllPass, 44100, 1000.0, 1.0, 0.0, 300.0, 0.0},
      {"all-pass at 9 kHz", kAllPass, 44100, 1000.0, 1.0, 0.0, 9000.0, 0.0},
      {"low shelf +6 dB at DC", kLowShelf, 48000, 200.0, kButterworthQ, 6.0, 0.5, 6.0},
      {"low shelf +6 dB at f0", kLowShelf, 48000, 200.0, kButterworthQ, 6.0, 200.0, 3.0},
      {"low shelf +6 dB at Nyquist", kLowShelf, 48000, 200.0, kButterworthQ, 6.0, 24000.0, 0.0},
      {"high shelf -6 dB at Nyquist", kHighShelf, 48000, 5000.0, kButterworthQ, -6.0, 24000.0, -6.0},
      {"high shelf -6 dB at f0", kHighShelf, 48000, 5000.0, kButterworthQ, -6.0, 5000.0, -3.0},
      {"high shelf -6 dB near DC", kHighShelf, 48000, 5000.0, kButterworthQ, -6.0, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    const rbjfilter filter = Settled(c.type, c.sampleRate, c.frequencyHz, c.q, c.gainDb);
    EXPECT_NEAR(filter.GetResponse(c.probeHz), c.expectedDb, 0.002) << c.name;
  }
  const rbjfilter notch = Settled(kNotch, 44100, 1000.0, 1.0, 0.0);
  EXPECT_LT(notch.GetResponse(1000.0), -100.0) << "notch at f0";
  EXPECT_NEAR(notch.GetResponse(10.0), 0.0, 0.001) << "notch near DC";
}

// The detector's set-up: S = 1 gives the Butterworth Q for the high-pass, and a
// slope of 0 or less is taken as 0.1.
TEST(RbjFilter, ShelfSlopeSetsQ) {
  rbjfilter filter = Settled(kHighPass, 44100, 100.0, 1.0, 0.0);
  filter.SetS(1.0);
  filter.InitializeState();
  filter.SmoothParameters();
  EXPECT_NEAR(filter.Q, kButterworthQ, 1e-12);
  EXPECT_NEAR(filter.GetResponse(100.0), -3.0103, 0.001);

  rbjfilter zero = Settled(kLowShelf, 44100, 300.0, 1.0, 6.0);
  rbjfilter tenth = zero;
  zero.SetS(0.0);
  tenth.SetS(0.1);
  EXPECT_EQ(zero.slopeS, 0.1);
  EXPECT_DOUBLE_EQ(zero.Q, tenth.Q);

  // One octave wide: Q = 1 / (2 sinh(ln 2 / 2)) = 1.4142 before the small
  // bilinear correction at 1 kHz.
  rbjfilter peak = Settled(kPeaking, 44100, 1000.0, 1.0, 0.0);
  peak.SetBW(1.0);
  EXPECT_NEAR(peak.Q, 1.4142, 0.01);
}

// The difference equation that the signal path runs reproduces the computed
// response, and the two channels keep separate state.
TEST(RbjFilter, DifferenceEquationMatchesResponse) {
  rbjfilter filter = Settled(kPeaking, 48000, 3000.0, 0.7, 9.0);
  const double cycles = 2000.0 / 48000.0;  // 24 samples per period
  const std::vector<double> input = dsptest::Sine(48000, cycles, 0.5);
  std::vector<double> output(input.size());
  for (size_t n = 0; n < input.size(); ++n) {
    output[n] = filter.process(0, input[n]);
    EXPECT_EQ(filter.process(1, 0.0), 0.0);
  }
  const double measuredDb = dsptest::RatioDb(dsptest::FitTone(output, 24000, 24000, cycles).amplitude, 0.5);
  EXPECT_NEAR(measuredDb, filter.GetResponse(2000.0), 1e-6);
}

TEST(RbjFilter, ParameterChangesGlide) {
  rbjfilter filter = Settled(kHighPass, 44100, 100.0, kButterworthQ, 0.0);
  EXPECT_FALSE(filter.NeedsSmoothing());
  filter.SetFreq(200.0);
  EXPECT_NEAR(filter.currentFrequencyHz, 101.0, 1e-9);
  EXPECT_TRUE(filter.NeedsSmoothing());
  filter.SmoothParameters();
  EXPECT_NEAR(filter.currentFrequencyHz, 101.99, 1e-9);
  // The coefficients follow the glide, so they sit between the two settings.
  const double response = filter.GetResponse(150.0);
  EXPECT_LT(response, Settled(kHighPass, 44100, 100.0, kButterworthQ, 0.0).GetResponse(150.0));
  EXPECT_GT(response, Settled(kHighPass, 44100, 200.0, kButterworthQ, 0.0).GetResponse(150.0));
  int steps = 0;
  while (filter.NeedsSmoothing() && steps < 100000) {
    filter.SmoothParameters();
    ++steps;
  }
  // About 100 samples per time constant, so 1e-6 of 100 Hz after ~1800 steps.
  EXPECT_GT(steps, 1500);
  EXPECT_LT(steps, 2500);
  EXPECT_NEAR(filter.GetResponse(200.0), -3.0103, 0.001);
}

TEST(RbjFilter, RecomputesOnlyWhenSomethingMoved) {
  rbjfilter filter = Settled(kHighPass, 44100, 100.0, kButterworthQ, 0.0);
  const rbjfilter before = filter;
  // A move below the relative tolerance of 1e-4 keeps the coefficients.
  filter.SetFreq(100.0005);
  ExpectSameCoefficients(filter, before);
  // A sample-rate change alone forces a recomputation.
  filter.SetSampleRate(48000);
  EXPECT_NE(filter.b0, before.b0);
  EXPECT_NEAR(filter.omega, 2.0 * M_PI * filter.currentFrequencyHz / 48000.0, 1e-15);
}

TEST(RbjFilter, TypeChangesApplyAtOnceAndUnknownTypesArePeaking) {
  rbjfilter filter = Settled(kPeaking, 48000, 1000.0, 1.0, 6.0);
  filter.SetType(kLowPass);
  ExpectSameCoefficients(filter, Settled(kLowPass, 48000, 1000.0, 1.0, 6.0));
  filter.SetType(static_cast<EFilterType>(9));
  ExpectSameCoefficients(filter, Settled(kPeaking, 48000, 1000.0, 1.0, 6.0));

  // Fresh filter: a flat 1 kHz peaking filter at 44.1 kHz.
  const rbjfilter fresh;
  EXPECT_EQ(fresh.type, kPeaking);
  EXPECT_NEAR(fresh.GetResponse(1000.0), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(fresh.b0, 1.0);
}
