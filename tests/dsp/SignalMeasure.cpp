// Measurement helpers for the DSP tests.
#include "tests/dsp/SignalMeasure.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsptest {
namespace {

// Sums the power series of the modified Bessel function I0, each term being the previous one times
// (x / 2k)^2; it stops once a term falls below 1e-17 of the sum, or after 499 terms.
double BesselI0(double x) {
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < 500 && term > sum * 1e-17; ++k) {
    const double f = 0.5 * x / k;
    term *= f * f;
    sum += term;
  }
  return sum;
}

}  // namespace

std::vector<double> Sine(int length, double cyclesPerSample, double amplitude, double phase) {
  std::vector<double> x(static_cast<size_t>(length));
  for (int n = 0; n < length; ++n)
    x[static_cast<size_t>(n)] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * n + phase);
  return x;
}

ToneFit FitTone(const std::vector<double>& x, int start, int length, double cyclesPerSample) {
  const double w = 2.0 * std::numbers::pi * cyclesPerSample;
  double sinPart = 0.0, cosPart = 0.0;
  for (int n = start; n < start + length; ++n) {
    sinPart += x[static_cast<size_t>(n)] * std::sin(w * n);
    cosPart += x[static_cast<size_t>(n)] * std::cos(w * n);
  }
  sinPart *= 2.0 / length;
  cosPart *= 2.0 / length;
  // Because A sin(wn + p) = A cos p sin wn + A sin p cos wn, sinPart holds A cos p and cosPart
  // holds A sin p, so atan2 returns p. The phase refers to the absolute n, not to n - start.
  return {std::hypot(sinPart, cosPart), std::atan2(cosPart, sinPart)};
}

double MeasureDelay(const std::vector<double>& input, const std::vector<double>& output, int start,
                    int length, double cyclesPerSample, double expectedDelay) {
  const double w = 2.0 * std::numbers::pi * cyclesPerSample;
  const double phaseLag =
      FitTone(input, start, length, cyclesPerSample).phase - FitTone(output, start, length, cyclesPerSample).phase;
  // Phase gives the delay only modulo one period. Whole periods are added toward expectedDelay:
  // with period 24, a raw 2 and an expected 50 give round(48 / 24) = 2 periods, so the result is
  // 50.
  double delay = phaseLag / w;
  const double period = 1.0 / cyclesPerSample;
  delay += std::round((expectedDelay - delay) / period) * period;
  return delay;
}

double WorstSpuriousDb(const std::vector<double>& x, int start, int fftSize, double cyclesPerSample) {
  // Kaiser beta 30: side lobes far below anything measured here; main lobe about
  // +-10 bins wide.
  constexpr double kBeta = 30.0;
  constexpr int kLobeBins = 14;
  double* in = fftw_alloc_real(static_cast<size_t>(fftSize));
  fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(fftSize / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(fftSize, in, out, FFTW_ESTIMATE);
  const double norm = BesselI0(kBeta);
  for (int n = 0; n < fftSize; ++n) {
    // r runs from -1 at the first sample to +1 at the last, so the Kaiser window peaks at 1 in the
    // middle.
    const double r = 2.0 * n / (fftSize - 1) - 1.0;
    in[n] = x[static_cast<size_t>(start + n)] * BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
  }
  fftw_execute(plan);
  const int toneBin = static_cast<int>(std::lround(cyclesPerSample * fftSize));
  double tone = 0.0, worst = 0.0;
  for (int k = 0; k <= fftSize / 2; ++k) {
    const double magnitude = std::hypot(out[k][0], out[k][1]);
    // Bins within 14 of the tone's bin count as the tone; every other bin is a candidate for the
    // worst spur.
    if (std::abs(k - toneBin) <= kLobeBins)
      tone = std::max(tone, magnitude);
    else
      worst = std::max(worst, magnitude);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  // The floor keeps log10 finite when nothing lies outside the lobe.
  return RatioDb(std::max(worst, 1e-300), tone);
}

double RatioDb(double a, double b) { return 20.0 * std::log10(a / b); }

}  // namespace dsptest
