// Kaiser low-pass design and the cepstral minimum-phase transform.
#include "plugin/dsp/FirDesign.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

namespace quillmere::fir {
namespace {

// FFTW's planner is not thread-safe, and two instances may be reset on two
// threads at once; only plan creation and destruction need the lock.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  const double halfX = 0.5 * x;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 500; ++k) {
    const double factor = halfX / k;
    term *= factor * factor;
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Pairs alive in this process, guarded by the planner mutex.
int gLiveFftPairs = 0;

// A real-to-complex FFT pair of one size with FFTW-aligned buffers.
class FftPair {
 public:
  explicit FftPair(int size) : size_(size) {
    real_ = fftw_alloc_real(static_cast<size_t>(size));
    spectrum_ = fftw_alloc_complex(static_cast<size_t>(size / 2 + 1));
    std::lock_guard<std::mutex> lock(PlannerMutex());
    ++gLiveFftPairs;
    forward_ = fftw_plan_dft_r2c_1d(size, real_, spectrum_, FFTW_ESTIMATE);
    inverse_ = fftw_plan_dft_c2r_1d(size, spectrum_, real_, FFTW_ESTIMATE);
  }
  ~FftPair() {
    {
      std::lock_guard<std::mutex> lock(PlannerMutex());
      fftw_destroy_plan(forward_);
      fftw_destroy_plan(inverse_);
      // The copy of FFTW linked in here is ours alone: once no plan is left,
      // its planner's memory goes back too instead of living until exit.
      if (--gLiveFftPairs == 0) fftw_cleanup();
    }
    fftw_free(real_);
    fftw_free(spectrum_);
  }
  FftPair(const FftPair&) = delete;
  FftPair& operator=(const FftPair&) = delete;

  int size() const { return size_; }
  int bins() const { return size_ / 2 + 1; }
  double* real() { return real_; }
  std::complex<double>* spectrum() { return reinterpret_cast<std::complex<double>*>(spectrum_); }
  void Forward() { fftw_execute(forward_); }
  // Unnormalised, as FFTW does it: the caller divides by size().
  void Inverse() { fftw_execute(inverse_); }

 private:
  int size_;
  double* real_ = nullptr;
  fftw_complex* spectrum_ = nullptr;
  fftw_plan forward_ = nullptr;
  fftw_plan inverse_ = nullptr;
};

}  // namespace

double KaiserBeta(double attenuationDb) {
  if (attenuationDb > 50.0) return 0.1102 * (attenuationDb - 8.7);
  if (attenuationDb >= 21.0)
    return 0.5842 * std::pow(attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
  return 0.0;
}

std::vector<double> DesignKaiserLowpass(double passbandEdge, double stopbandEdge,
                                        double attenuationDb, double dcGain,
                                        int delayMultiple) {
  delayMultiple = std::max(delayMultiple, 1);
  const double transitionWidth = std::max(stopbandEdge - passbandEdge, 1e-6);
  // Kaiser's length estimate, rounded up so that the centre tap sits on a whole
  // multiple of delayMultiple.
  const double estimate =
      (attenuationDb - 7.95) / (2.285 * 2.0 * std::numbers::pi * transitionWidth) + 1.0;
  const int halfLengthUnit = delayMultiple;
  const int halfLength = std::max(
      halfLengthUnit,
      static_cast<int>(std::ceil(0.5 * (estimate - 1.0) / halfLengthUnit)) * halfLengthUnit);
  const int length = 2 * halfLength + 1;

  const double cutoff = 0.5 * (passbandEdge + stopbandEdge);
  const double beta = KaiserBeta(attenuationDb);
  const double windowNorm = BesselI0(beta);
  std::vector<double> taps(static_cast<size_t>(length));
  double sum = 0.0;
  for (int n = 0; n < length; ++n) {
    const double offset = n - halfLength;
    const double r = offset / halfLength;
    const double window = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / windowNorm;
    taps[static_cast<size_t>(n)] = 2.0 * cutoff * Sinc(2.0 * cutoff * offset) * window;
    sum += taps[static_cast<size_t>(n)];
  }
  for (double& tap : taps) tap *= dcGain / sum;
  return taps;
}

std::vector<double> ToMinimumPhase(const std::vector<double>& linear, double attenuationDb,
                                   int alignMultiple, double alignOffset) {
  alignMultiple = std::max(alignMultiple, 0);
  const int length = static_cast<int>(linear.size());
  // The cepstrum of a filter with deep nulls decays slowly; a transform many times
  // the filter length keeps its time aliasing below the stop band.
  int fftSize = 1 << 12;
  while (fftSize < 32 * length) fftSize <<= 1;
  FftPair fft(fftSize);
  const int bins = fft.bins();
  const double scale = 1.0 / fftSize;

  std::fill(fft.real(), fft.real() + fftSize, 0.0);
  std::copy(linear.begin(), linear.end(), fft.real());
  fft.Forward();

  // log |H|, floored well under the stop band.
  double peak = 0.0;
  for (int k = 0; k < bins; ++k) peak = std::max(peak, std::abs(fft.spectrum()[k]));
  const double floor = peak * std::pow(10.0, -(attenuationDb + 40.0) / 20.0);
  for (int k = 0; k < bins; ++k)
    fft.spectrum()[k] = std::log(std::max(std::abs(fft.spectrum()[k]), floor));
  fft.Inverse();  // real cepstrum (times fftSize)

  // Fold the anti-causal half onto the causal half: the cepstrum of the
  // minimum-phase filter with the same magnitude.
  double* cepstrum = fft.real();
  for (int n = 0; n < fftSize; ++n) cepstrum[n] *= scale;
  for (int n = 1; n < fftSize / 2; ++n) cepstrum[n] *= 2.0;
  for (int n = fftSize / 2 + 1; n < fftSize; ++n) cepstrum[n] = 0.0;

  // Phase of the minimum-phase response is -sum(c[n] sin(wn)), so its group delay
  // at DC is sum(n c[n]).
  double dcGroupDelay = 0.0;
  for (int n = 1; n <= fftSize / 2; ++n) dcGroupDelay += n * cepstrum[n];
  double extraDelay = 0.0;
  if (alignMultiple > 0) {
    const double alignedDelay =
        alignOffset + alignMultiple * std::ceil((dcGroupDelay - alignOffset) / alignMultiple - 1e-9);
    extraDelay = std::max(0.0, alignedDelay - dcGroupDelay);
  }

  fft.Forward();
  // H_min = exp(C), then a pure fractional delay. The response is band-limited far
  // below Nyquist, so the shift is an exact band-limited interpolation up to the
  // stop-band level.
  for (int k = 0; k < bins; ++k) {
    const double omega = 2.0 * std::numbers::pi * k / fftSize;
    fft.spectrum()[k] = std::exp(fft.spectrum()[k] - std::complex<double>(0.0, omega * extraDelay));
  }
  fft.spectrum()[bins - 1] = fft.spectrum()[bins - 1].real();
  fft.Inverse();

  std::vector<double> taps(static_cast<size_t>(length + alignMultiple));
  for (size_t n = 0; n < taps.size(); ++n) taps[n] = fft.real()[n] * scale;
  // Keep the DC gain of the original exactly.
  double linearSum = 0.0, minimumSum = 0.0;
  for (double tap : linear) linearSum += tap;
  for (double tap : taps) minimumSum += tap;
  if (minimumSum != 0.0)
    for (double& tap : taps) tap *= linearSum / minimumSum;
  return taps;
}

double DcGroupDelay(const std::vector<double>& taps) {
  double weighted = 0.0, sum = 0.0;
  for (size_t n = 0; n < taps.size(); ++n) {
    weighted += static_cast<double>(n) * taps[n];
    sum += taps[n];
  }
  return sum != 0.0 ? weighted / sum : 0.0;
}

}  // namespace quillmere::fir
