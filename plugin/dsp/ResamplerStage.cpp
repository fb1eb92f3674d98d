// Polyphase interpolation and decimation by a whole factor on the correlation kernel.
#include "plugin/dsp/ResamplerStage.h"

#include <algorithm>
#include <cstring>

namespace quillmere {
namespace {

int RoundUpToGroup(int n) {
  return (n + fir::kCorrelateGroup - 1) / fir::kCorrelateGroup * fir::kCorrelateGroup;
}

}  // namespace

ResamplerStage::ResamplerStage(const ConverterStageDesign& design, bool up, int maxInLen, int withheld,
                               int capacityTapsPerPhase, fir::CorrelateFn kernel)
    : factor_(std::max(design.factor, 1)),
      up_(up),
      maxInLen_(std::max(maxInLen, 1)),
      withheld_(std::max(withheld, 0)),
      kernel_(kernel ? kernel : fir::BestCorrelateKernel()),
      capacityTapsPerPhase_(std::max({capacityTapsPerPhase, design.tapsPerPhase, 1})) {
  const int capacity = capacityTapsPerPhase_;
  if (up_) {
    // The kernel may run up to one group past the input.
    line_.assign(static_cast<size_t>(capacity - 1 + maxInLen_ + fir::kCorrelateGroup), 0.0);
    scratchStride_ = RoundUpToGroup(maxInLen_);
    out_.assign(static_cast<size_t>(maxInLen_) * static_cast<size_t>(factor_), 0.0);
  } else {
    line_.assign(static_cast<size_t>(capacity * factor_ - 1 + maxInLen_), 0.0);
    const int maxOut = RoundUpToGroup(getMaxOutLen(maxInLen_));
    scratchStride_ = capacity - 1 + maxOut;
    out_.assign(static_cast<size_t>(maxOut), 0.0);
  }
  scratch_.assign(static_cast<size_t>(scratchStride_) * static_cast<size_t>(factor_), 0.0);
  setDesign(design, withheld_);
}

bool ResamplerStage::setDesign(const ConverterStageDesign& design, int withheld) noexcept {
  if (design.factor != factor_ || design.tapsPerPhase > capacityTapsPerPhase_ || design.tapsPerPhase < 1) return false;
  tapsPerPhase_ = design.tapsPerPhase;
  coeffs_ = up_ ? design.upCoeffs.data() : design.downCoeffs.data();
  historyLength_ = up_ ? tapsPerPhase_ - 1 : tapsPerPhase_ * factor_ - 1;
  withheld_ = std::max(withheld, 0);
  clear();
  return true;
}

void ResamplerStage::clear() noexcept {
  std::fill(line_.begin(), line_.end(), 0.0);
  withheldLeft_ = withheld_;
  nextDecimationOffset_ = 0;
}

int ResamplerStage::getMaxOutLen(int length) const noexcept {
  length = std::max(length, 0);
  return up_ ? length * factor_ : (length + factor_ - 1) / factor_;
}

int ResamplerStage::process(const double* input, int length, double*& output) noexcept {
  output = out_.data();
  length = std::min(length, maxInLen_);
  if (length <= 0 || input == nullptr) return 0;
  std::copy(input, input + length, line_.data() + historyLength_);
  const int produced = up_ ? processUp(length) : processDown(length);
  // The newest inputs become the next call's history.
  std::memmove(line_.data(), line_.data() + length, sizeof(double) * static_cast<size_t>(historyLength_));
  return produced;
}

int ResamplerStage::processUp(int length) noexcept {
  const int skipped = std::min(withheldLeft_, length);
  withheldLeft_ -= skipped;
  const int count = length - skipped;
  if (count <= 0) return 0;
  // Input i's window is line_[i .. i + taps per phase - 1], oldest first.
  const double* window = line_.data() + skipped;
  for (int p = 0; p < factor_; ++p)
    kernel_(coeffs_ + p * tapsPerPhase_, tapsPerPhase_, 1, window, 0, scratch_.data() + p * scratchStride_,
            count);
  double* out = out_.data();
  if (factor_ == 2) {
    const double* phase0 = scratch_.data();
    const double* phase1 = phase0 + scratchStride_;
    for (int i = 0; i < count; ++i) {
      out[2 * i] = phase0[i];
      out[2 * i + 1] = phase1[i];
    }
  } else {
    for (int p = 0; p < factor_; ++p) {
      const double* phase = scratch_.data() + p * scratchStride_;
      for (int i = 0; i < count; ++i) out[i * factor_ + p] = phase[i];
    }
  }
  return count * factor_;
}

int ResamplerStage::processDown(int length) noexcept {
  // Decimation points are the inputs whose index in the stream is a multiple of
  // the factor; the first `withheld` of them are dropped.
  int position = nextDecimationOffset_;
  const int points = position < length ? (length - 1 - position) / factor_ + 1 : 0;
  nextDecimationOffset_ = position + points * factor_ - length;
  const int skipped = std::min(withheldLeft_, points);
  withheldLeft_ -= skipped;
  position += skipped * factor_;
  const int count = points - skipped;
  if (count <= 0) return 0;

  // Phase q's run: the inputs q samples before each decimation point, from the
  // oldest one the first output needs to the newest one the last output needs.
  const int span = tapsPerPhase_ - 1 + count;
  const int padded = tapsPerPhase_ - 1 + RoundUpToGroup(count);
  const double* newestFirstPoint = line_.data() + historyLength_ + position;
  for (int q = 0; q < factor_; ++q) {
    double* run = scratch_.data() + q * scratchStride_;
    const double* source = newestFirstPoint - (tapsPerPhase_ - 1) * factor_ - q;
    for (int n = 0; n < span; ++n) run[n] = source[n * factor_];
    std::fill(run + span, run + padded, 0.0);
  }
  kernel_(coeffs_, tapsPerPhase_, factor_, scratch_.data(), scratchStride_, out_.data(), count);
  return count;
}

}  // namespace quillmere
