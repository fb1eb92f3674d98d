// Polyphase FIR converter: filter design at construction, block processing with
// contiguous dot products that g++ vectorises.
#include "plugin/dsp/PolyphaseResampler.h"

#include "plugin/dsp/FirDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmere {
namespace {

// All phases of one input window at once: out[p] = sum_j coeffs[j*F + p] * window[j].
// With F a compile-time constant the inner loop is a fixed-width vector update
// with independent lanes, so no reassociation is needed to vectorise it.
template <int F>
inline void UpsampleKernel(const double* coeffs, int tapsPerPhase, const double* window,
                           double* out) noexcept {
  double acc[F] = {};
  for (int j = 0; j < tapsPerPhase; ++j) {
    const double x = window[j];
    const double* c = coeffs + j * F;
    for (int p = 0; p < F; ++p) acc[p] += c[p] * x;
  }
  for (int p = 0; p < F; ++p) out[p] = acc[p];
}

inline void UpsampleKernelAnyFactor(const double* coeffs, int tapsPerPhase, int factor,
                                    const double* window, double* out) noexcept {
  for (int p = 0; p < factor; ++p) out[p] = 0.0;
  for (int j = 0; j < tapsPerPhase; ++j) {
    const double x = window[j];
    const double* c = coeffs + j * factor;
    for (int p = 0; p < factor; ++p) out[p] += c[p] * x;
  }
}

// Dot product in four interleaved lanes; tapCount is a multiple of four.
inline double DotFourLanes(const double* coeffs, const double* window, int tapCount) noexcept {
  double acc[4] = {};
  for (int j = 0; j < tapCount; j += 4)
    for (int lane = 0; lane < 4; ++lane) acc[lane] += coeffs[j + lane] * window[j + lane];
  return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

}  // namespace

PolyphaseResampler::PolyphaseResampler(double srcSampleRate, double dstSampleRate, int maxInLen,
                                       double transBandPercent, double attenuationDb,
                                       EResamplerPhase phase) {
  srcSampleRate = std::max(srcSampleRate, 1.0);
  dstSampleRate = std::max(dstSampleRate, 1.0);
  upsampling_ = dstSampleRate >= srcSampleRate;
  const double ratio = upsampling_ ? dstSampleRate / srcSampleRate : srcSampleRate / dstSampleRate;
  factor_ = std::max(1, static_cast<int>(std::lround(ratio)));
  maxInLen_ = std::max(maxInLen, 1);

  // Edges in cycles per sample at the higher rate: the lower Nyquist is 0.5 / factor.
  const double band = std::clamp(transBandPercent, 0.1, 90.0) / 100.0;
  const double lowNyquist = 0.5 / factor_;
  const double passbandEdge = (1.0 - band) * lowNyquist;
  const double stopbandEdge = lowNyquist;
  // Kaiser's length estimate is optimistic, more so at high attenuation (about 3 dB short
  // at 150 dB, 5 dB at 180 dB); designing for a little more keeps the promise.
  const double requested = std::max(attenuationDb, 20.0);
  const double attenuation = requested + 1.0 + std::max(0.0, (requested - 100.0) * 0.1);
  // Up conversion inserts factor - 1 zeros per sample, so its filter gains factor.
  const double dcGain = upsampling_ ? factor_ : 1.0;
  prototype_ = fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, attenuation, dcGain, factor_);
  double prototypeDelay = static_cast<double>(prototype_.size() - 1) / 2.0;
  if (phase == EResamplerPhase::kMinimum) {
    prototype_ = fir::ToMinimumPhase(prototype_, attenuation, factor_);
    prototypeDelay = fir::DcGroupDelay(prototype_);
  }
  // Both designs place the delay on a whole multiple of the factor (the
  // minimum-phase one up to a few thousandths of a sample).
  delayLowRate_ = static_cast<int>(std::lround(prototypeDelay / factor_));

  if (upsampling_) {
    tapsPerPhase_ = static_cast<int>((prototype_.size() + factor_ - 1) / factor_);
    tapCount_ = tapsPerPhase_ * factor_;
    coeffs_.assign(static_cast<size_t>(tapCount_), 0.0);
    // Phase p holds prototype taps p, p + F, p + 2F, ...; reversed so that
    // window[j] (oldest first) meets the tap of the largest lag.
    for (int j = 0; j < tapsPerPhase_; ++j)
      for (int p = 0; p < factor_; ++p) {
        const size_t tap = static_cast<size_t>((tapsPerPhase_ - 1 - j) * factor_ + p);
        coeffs_[static_cast<size_t>(j * factor_ + p)] = tap < prototype_.size() ? prototype_[tap] : 0.0;
      }
    historyLength_ = tapsPerPhase_ - 1;
  } else {
    tapCount_ = static_cast<int>((prototype_.size() + 3) / 4 * 4);
    coeffs_.assign(static_cast<size_t>(tapCount_), 0.0);
    // Padding at the front of the reversed filter: taps beyond the prototype's end.
    for (size_t n = 0; n < prototype_.size(); ++n)
      coeffs_[static_cast<size_t>(tapCount_) - 1 - n] = prototype_[n];
    historyLength_ = tapCount_ - 1;
  }
  line_.assign(static_cast<size_t>(historyLength_ + maxInLen_), 0.0);
  out_.assign(static_cast<size_t>(std::max(getMaxOutLen(maxInLen_), 1)), 0.0);
  clear();
}

void PolyphaseResampler::clear() noexcept {
  std::fill(line_.begin(), line_.end(), 0.0);
  withheldLeft_ = delayLowRate_;
  nextDecimationOffset_ = 0;
}

int PolyphaseResampler::getInLenBeforeOutPos(int outPos) const noexcept {
  if (upsampling_) return delayLowRate_ + outPos / factor_;
  return (delayLowRate_ + outPos) * factor_;
}

int PolyphaseResampler::getMaxOutLen(int maxInLen) const noexcept {
  maxInLen = std::max(maxInLen, 0);
  return upsampling_ ? maxInLen * factor_ : (maxInLen + factor_ - 1) / factor_;
}

int PolyphaseResampler::process(const double* input, int length, double*& output) noexcept {
  output = out_.data();
  length = std::min(length, maxInLen_);
  if (length <= 0 || input == nullptr) return 0;
  std::copy(input, input + length, line_.data() + historyLength_);
  const int produced = upsampling_ ? processUp(input, length) : processDown(input, length);
  // Keep the newest inputs as the next call's history.
  std::memmove(line_.data(), line_.data() + length, sizeof(double) * static_cast<size_t>(historyLength_));
  return produced;
}

int PolyphaseResampler::processUp(const double*, int length) noexcept {
  // The first delayLowRate_ inputs only fill the delay line: their outputs are the
  // filter's delay, which this converter withholds.
  const int skipped = std::min(withheldLeft_, length);
  withheldLeft_ -= skipped;
  const double* coeffs = coeffs_.data();
  double* out = out_.data();
  int produced = 0;
  // Window of input i: line_[i .. i + tapsPerPhase - 1], oldest first.
  switch (factor_) {
    case 2:
      for (int i = skipped; i < length; ++i, produced += 2)
        UpsampleKernel<2>(coeffs, tapsPerPhase_, line_.data() + i, out + produced);
      break;
    case 4:
      for (int i = skipped; i < length; ++i, produced += 4)
        UpsampleKernel<4>(coeffs, tapsPerPhase_, line_.data() + i, out + produced);
      break;
    default:
      for (int i = skipped; i < length; ++i, produced += factor_)
        UpsampleKernelAnyFactor(coeffs, tapsPerPhase_, factor_, line_.data() + i, out + produced);
      break;
  }
  return produced;
}

int PolyphaseResampler::processDown(const double*, int length) noexcept {
  // Decimation points are the inputs whose global index is a multiple of the
  // factor; the first delayLowRate_ of them are withheld.
  int position = nextDecimationOffset_;
  const int points = position < length ? (length - 1 - position) / factor_ + 1 : 0;
  nextDecimationOffset_ = position + points * factor_ - length;
  const int skipped = std::min(withheldLeft_, points);
  withheldLeft_ -= skipped;
  position += skipped * factor_;
  double* out = out_.data();
  int produced = 0;
  // Window ending at input `position`: line_[position .. position + tapCount - 1].
  for (; position < length; position += factor_)
    out[produced++] = DotFourLanes(coeffs_.data(), line_.data() + position, tapCount_);
  return produced;
}

}  // namespace quillmere
