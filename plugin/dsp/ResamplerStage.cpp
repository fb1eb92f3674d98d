// Polyphase interpolation and decimation by a whole factor on the lane kernel.
#include "plugin/dsp/ResamplerStage.h"

#include <algorithm>
#include <cstring>

namespace quillmere {
namespace {

constexpr int kLanes = fir::kLanes;

// Outputs per lane when `channels` channels of `count` outputs share the lanes.
int StretchLength(int count, int channels) {
  const int stretches = kLanes / channels;
  return (count + stretches - 1) / stretches;
}

}  // namespace

ResamplerStage::ResamplerStage(const ConverterStageDesign& design, bool up, int maxInLen, int withheld,
                               int capacityTapsPerPhase, fir::LaneCorrelateFn kernel)
    : factor_(std::max(design.factor, 1)),
      up_(up),
      maxInLen_(std::max(maxInLen, 1)),
      withheld_(std::max(withheld, 0)),
      kernel_(kernel ? kernel : fir::BestLaneCorrelateKernel()),
      gather_(fir::BestLaneGather()),
      scatter_(fir::BestLaneScatter()),
      history_(fir::BestLaneHistory()),
      capacityTapsPerPhase_(std::max({capacityTapsPerPhase, design.tapsPerPhase, 1})) {
  const int capacity = capacityTapsPerPhase_;
  const int maxOut = getMaxOutLen(maxInLen_);
  const int history = up_ ? capacity - 1 : capacity * factor_ - 1;
  // The last lane's stretch may end up to one stretch count of inputs (times
  // the factor, down) past the call's.
  line_.assign(static_cast<size_t>(history + maxInLen_ + kLanes * factor_), 0.0);
  const int maxRows = StretchLength(up_ ? maxInLen_ : maxOut, kMaxGroup);
  laneInputs_.assign(static_cast<size_t>(maxRows + capacity - 1) * kLanes, 0.0);
  laneOutputs_.assign(static_cast<size_t>(maxRows) * kLanes * (up_ ? factor_ : 1), 0.0);
  out_.assign(static_cast<size_t>(maxOut + kLanes * factor_), 0.0);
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

bool ResamplerStage::runsInStepWith(const ResamplerStage& other) const noexcept {
  return other.up_ == up_ && other.factor_ == factor_ && other.coeffs_ == coeffs_ &&
         other.tapsPerPhase_ == tapsPerPhase_ && other.maxInLen_ == maxInLen_ && other.withheldLeft_ == withheldLeft_ &&
         other.nextDecimationOffset_ == nextDecimationOffset_ && other.kernel_ == kernel_;
}

int ResamplerStage::process(const double* input, int length, double*& output) noexcept {
  ResamplerStage* self = this;
  return processGroup(&self, 1, &input, length, &output);
}

int ResamplerStage::processGroup(ResamplerStage* const* stages, int count, const double* const* inputs, int length,
                                 double** outputs) noexcept {
  if (count <= 0) return 0;
  bool together = count <= kMaxGroup;
  for (int i = 0; i < count; ++i) {
    outputs[i] = stages[i]->out_.data();
    together = together && (i == 0 || (inputs[i] != nullptr && stages[i]->runsInStepWith(*stages[0])));
  }
  if (!together) {
    int produced = 0;
    for (int i = 0; i < count; ++i) produced = processGroup(stages + i, 1, inputs + i, length, outputs + i);
    return produced;
  }
  ResamplerStage& lead = *stages[0];
  length = std::min(length, lead.maxInLen_);
  if (length <= 0 || inputs[0] == nullptr) return 0;
  for (int i = 0; i < count; ++i)
    std::copy(inputs[i], inputs[i] + length, stages[i]->line_.data() + stages[i]->historyLength_);
  const int produced = lead.up_ ? lead.processUp(stages, count, length) : lead.processDown(stages, count, length);
  // The newest inputs become the next call's history.
  for (int i = 0; i < count; ++i) {
    ResamplerStage& stage = *stages[i];
    std::memmove(stage.line_.data(), stage.line_.data() + length,
                 sizeof(double) * static_cast<size_t>(stage.historyLength_));
  }
  return produced;
}

void ResamplerStage::fillLanes(const double* const* sources, int channels, int stride, int rows,
                               double* x) const noexcept {
  // Lane (channel c, stretch s), row t: sources[c][(s * rows + t) * stride].
  const int historyRows = tapsPerPhase_ - 1;
  const int stretches = kLanes / channels;
  const double* runs[kLanes];
  for (int c = 0; c < channels; ++c)
    for (int s = 0; s < stretches; ++s)
      runs[c * stretches + s] = sources[c] + static_cast<std::ptrdiff_t>(s * rows + historyRows) * stride;
  gather_(runs, stride, rows, x + historyRows * kLanes);
  // Row t of stretch s is row t + rows of stretch s - 1.
  history_(x, rows, historyRows, channels, sources, stride);
}

int ResamplerStage::processUp(ResamplerStage* const* group, int channels, int length) noexcept {
  const int skipped = std::min(withheldLeft_, length);
  const int count = length - skipped;
  for (int c = 0; c < channels; ++c) group[c]->withheldLeft_ -= skipped;
  if (count <= 0) return 0;
  const int taps = tapsPerPhase_;
  const int stretches = kLanes / channels;
  const int rows = StretchLength(count, channels);
  // Lane (channel c, stretch s) runs inputs s * rows ... of c's window, whose
  // input i is line_[i .. i + taps per phase - 1], oldest first.
  // Only the rows after the history are new to every lane; before them each
  // lane repeats its predecessor's rows (see FillLanes).
  const double* windows[kMaxGroup];
  double* outputs[kLanes];
  for (int c = 0; c < channels; ++c) {
    windows[c] = group[c]->line_.data() + skipped;
    for (int s = 0; s < stretches; ++s) outputs[c * stretches + s] = group[c]->out_.data() + s * rows * factor_;
  }
  double* x = laneInputs_.data();
  fillLanes(windows, channels, 1, rows, x);
  const std::ptrdiff_t phaseBlock = static_cast<std::ptrdiff_t>(rows) * kLanes;
  for (int p = 0; p < factor_; ++p) kernel_(coeffs_ + p * taps, taps, x, laneOutputs_.data() + p * phaseBlock, rows, false);
  // The last lanes' outputs past the count land in the room behind out_.
  scatter_(laneOutputs_.data(), phaseBlock, factor_, rows, outputs);
  return count * factor_;
}

int ResamplerStage::processDown(ResamplerStage* const* group, int channels, int length) noexcept {
  // Decimation points are the inputs whose index in the stream is a multiple of
  // the factor; the first `withheld` of them are dropped.
  int position = nextDecimationOffset_;
  const int points = position < length ? (length - 1 - position) / factor_ + 1 : 0;
  const int nextOffset = position + points * factor_ - length;
  const int skipped = std::min(withheldLeft_, points);
  for (int c = 0; c < channels; ++c) {
    group[c]->nextDecimationOffset_ = nextOffset;
    group[c]->withheldLeft_ -= skipped;
  }
  position += skipped * factor_;
  const int count = points - skipped;
  if (count <= 0) return 0;

  const int taps = tapsPerPhase_;
  const int stretches = kLanes / channels;
  const int rows = StretchLength(count, channels);
  double* x = laneInputs_.data();
  double* y = laneOutputs_.data();
  // Phase q's run: the inputs q samples before each decimation point, from the
  // oldest one the stretch's first output needs to the newest one its last needs.
  const double* sources[kMaxGroup];
  double* outputs[kLanes];
  for (int q = 0; q < factor_; ++q) {
    for (int c = 0; c < channels; ++c) {
      const double* newestFirstPoint = group[c]->line_.data() + historyLength_ + position;
      sources[c] = newestFirstPoint - (taps - 1) * factor_ - q;
    }
    fillLanes(sources, channels, factor_, rows, x);
    kernel_(coeffs_ + q * taps, taps, x, y, rows, q > 0);
  }
  for (int c = 0; c < channels; ++c)
    for (int s = 0; s < stretches; ++s) outputs[c * stretches + s] = group[c]->out_.data() + s * rows;
  // The last lanes' outputs past the count land in the room behind out_.
  scatter_(y, 0, 1, rows, outputs);
  return count;
}

}  // namespace quillmere
