// Smoothed parameter: one-pole glide with a 1 ms time constant, or a snap.
#include "plugin/dsp/SmoothedControl.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SmoothedControl, GlidesWithItsTimeConstantOrSnaps) {
  constexpr double kSampleRate = 48000.0;
  SmoothedControl control;
  // exp(-1/48) is a 1 ms time constant at 48 kHz, so 48 steps shrink the distance to the target by
  // e, and -20 ends near -7.36.
  control.coefficient = std::exp(-1.0 / (kSampleRate * 0.001));
  control.current = -20.0;
  control.setTarget(0.0);
  for (int n = 0; n < 48; ++n) control.step();
  EXPECT_NEAR(control.current, -20.0 * std::exp(-1.0), 1e-9);
  EXPECT_EQ(control.target, 0.0);

  // With snap set, a single step lands exactly on the target.
  control.snap = true;
  control.setTarget(-6.0);
  EXPECT_EQ(control.step(), -6.0);

  SmoothedControl jump;
  jump.setTarget(3.0);
  jump.snapToTarget();
  EXPECT_EQ(jump.current, 3.0);
  EXPECT_EQ(jump.step(), 3.0);
}
