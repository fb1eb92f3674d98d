// The equiripple design reaches what it promises: measured on a fine grid, the
// pass band stays within the ripple and the stop band under the attenuation,
// for the shapes the converter asks for (its short later stages) and a steep one.
#include "plugin/dsp/EquirippleDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

double Magnitude(const std::vector<double>& taps, double cycles) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < taps.size(); ++n)
    sum += taps[n] * std::polar(1.0, -2.0 * std::numbers::pi * cycles * static_cast<double>(n));
  return std::abs(sum);
}

}  // namespace

TEST(EquirippleDesign, MeetsPassRippleAndStopBand) {
  struct Case {
    double passEdge, stopEdge, passRipple, attenuationDb;
  };
  const Case cases[] = {{0.125, 0.375, 1e-4, 121.0}, {0.125, 0.375, 1e-4, 151.0}, {0.225, 0.25, 1e-3, 90.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("edges " + std::to_string(c.passEdge) + " " + std::to_string(c.stopEdge) + ", " +
                 std::to_string(c.attenuationDb) + " dB");
    const std::vector<double> taps =
        quillmere::fir::DesignShortestEquirippleLowpass(c.passEdge, c.stopEdge, c.passRipple, c.attenuationDb);
    ASSERT_FALSE(taps.empty());
    ASSERT_EQ(taps.size() % 2, 1u);
    for (size_t n = 0; n < taps.size(); ++n) ASSERT_EQ(taps[n], taps[taps.size() - 1 - n]) << "symmetric";
    double passDeviation = 0.0, stopPeak = 0.0;
    constexpr int kPoints = 3000;
    for (int i = 0; i <= kPoints; ++i) {
      passDeviation = std::max(passDeviation, std::fabs(Magnitude(taps, c.passEdge * i / kPoints) - 1.0));
      stopPeak = std::max(stopPeak, Magnitude(taps, c.stopEdge + (0.5 - c.stopEdge) * i / kPoints));
    }
    EXPECT_LE(passDeviation, c.passRipple);
    EXPECT_LE(20.0 * std::log10(stopPeak), -c.attenuationDb + 0.1);  // a grid of 16 points per tap, not a continuum
  }
}
