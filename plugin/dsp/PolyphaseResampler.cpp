// The chain of stages on a shared design.
#include "plugin/dsp/PolyphaseResampler.h"

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// Builds the single design both directions use. The ratio is always taken as larger rate over
// smaller, so it is at least 1, then rounded to the nearest whole factor. For example, 48000 to
// 192000 and 192000 to 48000 both give factor 4. A ratio such as 44100 to 48000 (about 1.09)
// rounds to factor 1.
std::vector<std::shared_ptr<const ConverterDesign>> OneDesign(double srcSampleRate, double dstSampleRate,
                                                               double transBandPercent, double attenuationDb,
                                                               EResamplerPhase phase) {
  // Rates below 1 are raised to 1, so the division below never sees zero or a negative rate.
  srcSampleRate = std::max(srcSampleRate, 1.0);
  dstSampleRate = std::max(dstSampleRate, 1.0);
  const double ratio = dstSampleRate >= srcSampleRate ? dstSampleRate / srcSampleRate : srcSampleRate / dstSampleRate;
  const int factor = std::max(1, static_cast<int>(std::lround(ratio)));
  return {SharedConverterDesign(factor, transBandPercent, attenuationDb, phase)};
}

}  // namespace

PolyphaseResampler::PolyphaseResampler(double srcSampleRate, double dstSampleRate, int maxInLen,
                                       double transBandPercent, double attenuationDb, EResamplerPhase phase)
    : PolyphaseResampler(OneDesign(srcSampleRate, dstSampleRate, transBandPercent, attenuationDb, phase),
                         dstSampleRate >= srcSampleRate, maxInLen) {}

PolyphaseResampler::PolyphaseResampler(std::vector<std::shared_ptr<const ConverterDesign>> designs, bool upsampling,
                                       int maxInLen)
    : designs_(std::move(designs)), upsampling_(upsampling), maxInLen_(std::max(maxInLen, 1)) {
  // designs_ must be non-empty. The chain's total factor and stage count are fixed from the first
  // design, and selectDesign later refuses any design that differs in either.
  const ConverterDesign& first = *designs_.front();
  factor_ = first.factor;
  const size_t stageCount = first.stages.size();
  // capacity[i] is the longest phase any design uses at stage index i, at least 1. Sizing each
  // stage for it lets selectDesign switch designs without allocating. A design with fewer stages
  // only raises the indices it has.
  std::vector<int> capacity(stageCount, 1);
  for (const auto& design : designs_)
    for (size_t i = 0; i < stageCount && i < design->stages.size(); ++i)
      capacity[i] = std::max(capacity[i], design->stages[i].tapsPerPhase);

  const fir::LaneCorrelateFn kernel = fir::BestLaneCorrelateKernel();
  stages_.reserve(stageCount);
  // inLen carries each stage's largest input through the chain. Up with two factor-2 stages and
  // maxInLen 512: 512, then 1024. Down builds the stages from the last design stage to the first,
  // so the input shrinks by rounding up: 512, then 256, then 128.
  int inLen = maxInLen_;
  if (upsampling_) {
    for (size_t i = 0; i < stageCount; ++i) {
      // Built with nothing withheld; configureStages then sets the withheld count on the
      // output-end stage.
      stages_.emplace_back(first.stages[i], true, inLen, 0, capacity[i], kernel);
      inLen *= first.stages[i].factor;
    }
  } else {
    for (size_t i = stageCount; i-- > 0;) {
      stages_.emplace_back(first.stages[i], false, inLen, 0, capacity[i], kernel);
      inLen = stages_.back().getMaxOutLen(inLen);
    }
  }
  configureStages();
}

void PolyphaseResampler::configureStages() noexcept {
  // Processing slot k maps to design stage i, reversed when downsampling. Only the final slot
  // withholds anything. setDesign also clears each stage, so every call restarts the whole chain
  // from silence.
  const ConverterDesign& design = *designs_[selected_];
  delayLowRate_ = design.delayLowRate;
  const size_t count = stages_.size();
  for (size_t k = 0; k < count; ++k) {
    // Up runs the stages from the lower rate up, down the other way round.
    const size_t i = upsampling_ ? k : count - 1 - k;
    const ConverterStageDesign& stage = design.stages[i];
    int withheld = 0;
    // Up withholds the last stage's inputs, which run at that stage's input rate. With factor 4,
    // last stage factor 2 and delay 10, it withholds 20 inputs, which means 40 outputs, or 10 × 4.
    if (upsampling_ && k + 1 == count) withheld = delayLowRate_ * (factor_ / stage.factor);  // last stage's inputs
    if (!upsampling_ && k + 1 == count) withheld = delayLowRate_;                            // host-rate outputs
    stages_[k].setDesign(stage, withheld);
  }
}

bool PolyphaseResampler::selectDesign(size_t index) noexcept {
  if (index >= designs_.size()) return false;
  const ConverterDesign& design = *designs_[index];
  // A design whose total factor or stage count differs from the built chain is refused before
  // anything changes.
  if (design.factor != factor_ || design.stages.size() != stages_.size()) return false;
  selected_ = index;
  configureStages();
  return true;
}

void PolyphaseResampler::clear() noexcept {
  for (ResamplerStage& stage : stages_) stage.clear();
}

int PolyphaseResampler::getInLenBeforeOutPos(int outPos) const noexcept {
  // Up: the delay plus whole low-rate inputs up to outPos. With factor 4, delay 10 and outPos 7,
  // the result is 10 + 1 = 11. Down: (10 + 7) × 4 = 68 host-rate inputs.
  if (upsampling_) return delayLowRate_ + outPos / factor_;
  return (delayLowRate_ + outPos) * factor_;
}

int PolyphaseResampler::getMaxOutLen(int maxInLen) const noexcept {
  maxInLen = std::max(maxInLen, 0);
  // Negative lengths count as 0. Down rounds up, so 5 inputs at factor 4 can give 2 outputs.
  return upsampling_ ? maxInLen * factor_ : (maxInLen + factor_ - 1) / factor_;
}

int PolyphaseResampler::process(const double* input, int length, double*& output) noexcept {
  PolyphaseResampler* self = this;
  return processGroup(&self, 1, &input, length, &output);
}

int PolyphaseResampler::processGroup(PolyphaseResampler* const* converters, int count, const double* const* inputs,
                                     int length, double** outputs) noexcept {
  if (count <= 0) return 0;
  // Converters run together only when there are few enough of them and they match in direction,
  // maxInLen and stage count. A single converter always qualifies, so the recursion below ends.
  bool alike = count <= ResamplerStage::kMaxGroup;
  for (int i = 0; i < count; ++i) {
    outputs[i] = nullptr;
    alike = alike && converters[i]->upsampling_ == converters[0]->upsampling_ &&
            converters[i]->maxInLen_ == converters[0]->maxInLen_ &&
            converters[i]->stages_.size() == converters[0]->stages_.size();
  }
  if (!alike) {
    int produced = 0;
    for (int i = 0; i < count; ++i) produced = processGroup(converters + i, 1, inputs + i, length, outputs + i);
    // In the fallback, the returned count is the last converter's.
    return produced;
  }
  // Inputs past maxInLen are ignored. All converters share maxInLen once they match.
  length = std::min(length, converters[0]->maxInLen_);
  const double* stageInputs[ResamplerStage::kMaxGroup];
  ResamplerStage* stages[ResamplerStage::kMaxGroup];
  for (int i = 0; i < count; ++i) stageInputs[i] = inputs[i];
  int produced = length;
  // Stage k of every channel runs in one call. Its outputs, which live in each stage's own buffer,
  // become stage k + 1's inputs, and each stage's count becomes the next one's length.
  for (size_t k = 0; k < converters[0]->stages_.size(); ++k) {
    for (int i = 0; i < count; ++i) stages[i] = &converters[i]->stages_[k];
    produced = ResamplerStage::processGroup(stages, count, stageInputs, produced, outputs);
    for (int i = 0; i < count; ++i) stageInputs[i] = outputs[i];
  }
  return produced;
}

}  // namespace quillmere
