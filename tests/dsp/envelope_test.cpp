// Time constant to coefficient, for every shape, and the attack/release step.
#include "plugin/dsp/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>

using envelope::AttRelEnvelope;
using envelope::EnvelopeDetector;

// Each case expects the coefficient for ms × sampleRate / 1000 samples; with shape 0 it is
// exp(-1000 / (ms × rate)), so 0.01 ms at 44.1 kHz gives exp(-2.2676) = 0.10356.
TEST(EnvelopeDetector, CoefficientFromTimeConstant) {
  struct Case {
    const char* name;
    double ms, sampleRate, shape, expected, tolerance;
  };
  // The shape cases run at 1 kHz, so the time constant in ms equals the sample count: 4 ms is 4
  // samples, 0.5 ms is half a sample and 6 ms is 6 samples.
  const Case cases[] = {
      {"0.01 ms at 44.1 kHz", 0.01, 44100.0, 0.0, 0.10356, 1e-5},
      {"0.6 ms at 44.1 kHz", 0.6, 44100.0, 0.0, 0.96291, 1e-5},
      {"10 us at 192 kHz", 0.01, 192000.0, 0.0, std::exp(-1000.0 / 1920.0), 1e-15},
      {"zero time constant follows at once", 0.0, 44100.0, 0.0, 0.0, 0.0},
      {"shape 1: 1 / samples", 4.0, 1000.0, 1.0, 0.25, 1e-15},
      {"shape 0.5", 4.0, 1000.0, 0.5, 0.25, 1e-15},
      {"shape 0.25", 4.0, 1000.0, 0.25, 0.75, 1e-15},
      {"shape 2: samples raised to 1", 0.5, 1000.0, 2.0, 2.0, 1e-15},
      {"shape 3", 6.0, 1000.0, 3.0, 0.5, 1e-15},
  };
  for (const Case& c : cases) {
    const EnvelopeDetector detector(c.ms, c.sampleRate, c.shape);
    EXPECT_NEAR(detector.getCoef(), c.expected, c.tolerance) << c.name;
  }
}

TEST(EnvelopeDetector, EverySetterRecomputes) {
  EnvelopeDetector detector(1.0, 44100.0, 0.0);
  detector.setTc(2.0);
  EXPECT_DOUBLE_EQ(detector.getCoef(), std::exp(-1000.0 / (2.0 * 44100.0)));
  detector.setSampleRate(96000.0);
  EXPECT_DOUBLE_EQ(detector.getCoef(), std::exp(-1000.0 / (2.0 * 96000.0)));
  detector.setShape(1.0);
  // Shape 1 gives 1 / samples. 2 ms at 96 kHz is 192 samples, which shows the shape setter kept
  // the earlier time constant and rate.
  EXPECT_DOUBLE_EQ(detector.getCoef(), 1.0 / 192.0);
  EXPECT_EQ(detector.getTc(), 2.0);
  EXPECT_EQ(detector.getSampleRate(), 96000.0);
  EXPECT_EQ(detector.getShape(), 1.0);
}

TEST(AttRelEnvelope, SampleRateChangeRecomputesBoth) {
  AttRelEnvelope envelope(0.01, 0.6, 44100.0);
  envelope.setSampleRate(4 * 44100.0);
  // 0.01 ms at 176.4 kHz is 1.764 samples, so the coefficient is exp(-1000 / 1764).
  EXPECT_DOUBLE_EQ(envelope.getAttackCoef(), std::exp(-1000.0 / (0.01 * 176400.0)));
  EXPECT_DOUBLE_EQ(envelope.getReleaseCoef(), std::exp(-1000.0 / (0.6 * 176400.0)));
  EXPECT_EQ(envelope.getSampleRate(), 176400.0);
  envelope.setRelease(0.01);
  EXPECT_EQ(envelope.getRelease(), 0.01);
  // Equal time constants give equal coefficients only if setRelease uses the new 176.4 kHz rate
  // and not 44.1 kHz.
  EXPECT_DOUBLE_EQ(envelope.getReleaseCoef(), envelope.getAttackCoef());
}

// A 1 ms attack reaches 1 - 1/e of a step after 1 ms; equality takes the release
// branch; a falling input releases with the release time constant.
TEST(AttRelEnvelope, RunFollowsTimeConstants) {
  const AttRelEnvelope envelope(1.0, 10.0, 48000.0);
  double state = 0.0;
  // 48 samples at 48 kHz span the 1 ms attack. From 0 toward 1 the state is 1 - c^48 with c =
  // exp(-1/48), which is 1 - e^-1.
  for (int n = 0; n < 48; ++n) envelope.run(1.0, state);
  EXPECT_NEAR(state, 1.0 - std::exp(-1.0), 1e-12);

  double level = 0.5;
  envelope.run(0.5, level);
  EXPECT_EQ(level, 0.5);

  double falling = 1.0;
  // 480 samples are the 10 ms release. From 1 toward 0 the level is c^480 = e^-1.
  for (int n = 0; n < 480; ++n) envelope.run(0.0, falling);
  EXPECT_NEAR(falling, std::exp(-1.0), 1e-12);
}
