// The signal path's exp/log kernels against std::exp / std::log over the
// arguments the signal path gives them, and the run-time choice of kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "plugin/dsp/VectorMath.h"

namespace quillmere::vmath {
namespace {

// Distance in units of the last place between two finite doubles.
double UlpDistance(double a, double b) {
  if (a == b) return 0.0;
  const double ulp = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
  return std::fabs(a - b) / ulp;
}

TEST(VectorMath, ChosenKernelsMatchTheCpu) {
  const Kernels& best = BestKernels();
  std::printf("vector exp/log: %s (Highway builds: %s, %s)\n", best.name,
              Avx2HighwayTargetName() ? Avx2HighwayTargetName() : "none",
              Avx512HighwayTargetName() ? Avx512HighwayTargetName() : "none");
  // Each file must really have been compiled for its Highway target, not a
  // narrower fallback.
  if (Avx2Kernels()) {
    EXPECT_STREQ(Avx2HighwayTargetName(), "AVX2");
  }
  if (Avx512Kernels()) {
    EXPECT_STREQ(Avx512HighwayTargetName(), "AVX3");
  }
  const Kernels* wide = Avx512Kernels() ? Avx512Kernels() : Avx2Kernels();
  EXPECT_EQ(&best, wide ? wide : &BaselineKernels());
}

struct Range {
  const char* what;
  double low, high;
  bool logUniform;
  double maxUlp;
};

void CheckAgainstLibm(const Kernels& kernels, bool isExp, const Range& range) {
  SCOPED_TRACE(std::string(kernels.name) + ": " + range.what);
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Odd lengths, so the partial vector at the end is checked as well.
  for (int n : {1, 3, 63, 64, 4099}) {
    std::vector<double> x(n), y(n);
    for (double& v : x) {
      const double u = unit(random);
      v = range.logUniform ? std::exp(std::log(range.low) + u * (std::log(range.high) - std::log(range.low)))
                           : range.low + u * (range.high - range.low);
    }
    x[0] = range.low;
    if (n > 1) x[n - 1] = range.high;
    (isExp ? kernels.exp : kernels.log)(x.data(), y.data(), n);
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
      const double expected = isExp ? std::exp(x[i]) : std::log(x[i]);
      worst = std::max(worst, UlpDistance(y[i], expected));
      ASSERT_LE(UlpDistance(y[i], expected), range.maxUlp) << "x = " << x[i] << " n = " << n;
    }
    if (n == 4099) std::printf("  %s %s: worst %.2f ulp\n", kernels.name, range.what, worst);
  }
}

TEST(VectorMath, ExpAndLogStayWithinAFewUlpOfTheCLibrary) {
  // exp: thresholds and makeups in dB x ln(10) / 20 (-60 .. +50 dB), and gain
  // reductions down to a detector overload of the largest finite level.
  const Range expRanges[] = {
      {"exp of control gains", -60 * 0.1151, 50 * 0.1151, false, 2.0},
      {"exp of gain reductions", -700.0, 0.0, false, 2.0},
  };
  // log: detector peaks over the threshold, from the silence floor up.
  const Range logRanges[] = {
      {"log of levels near the threshold", 0.25, 4.0, false, 4.0},
      {"log of all levels", 1e-25, 1e300, true, 4.0},
  };
  std::vector<const Kernels*> all = {&BaselineKernels()};
  if (Avx2Kernels()) all.push_back(Avx2Kernels());
  if (Avx512Kernels()) all.push_back(Avx512Kernels());
  for (const Kernels* kernels : all) {
    for (const Range& r : expRanges) CheckAgainstLibm(*kernels, true, r);
    for (const Range& r : logRanges) CheckAgainstLibm(*kernels, false, r);
  }
}

TEST(VectorMath, InPlaceAndExactPoints) {
  for (const Kernels* kernels : {&BaselineKernels(), Avx2Kernels(), Avx512Kernels()}) {
    if (!kernels) continue;
    SCOPED_TRACE(kernels->name);
    double v[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    kernels->exp(v, v, 5);
    for (double e : v) EXPECT_EQ(e, 1.0);
    kernels->log(v, v, 5);
    for (double l : v) EXPECT_EQ(l, 0.0);
  }
}

}  // namespace
}  // namespace quillmere::vmath
