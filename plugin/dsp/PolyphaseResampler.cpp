// The converter's stage plan: one filter per stage, aligned so that the chain's
// delay is whole, and the chain itself.
#include "plugin/dsp/PolyphaseResampler.h"

#include "plugin/dsp/FirDesign.h"

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

struct StageDesign {
  int factor;
  std::vector<double> taps;  // at the stage's higher rate, unity gain
  double delay;              // group delay at DC, in samples at the stage's higher rate
};

// Stages from the lower rate up. Rates are in units of the lower rate, whose
// Nyquist frequency is 0.5.
std::vector<StageDesign> DesignStages(int factor, double band, double attenuationDb,
                                      EResamplerPhase phase) {
  std::vector<int> factors;
  if (factor > 1 && (factor & (factor - 1)) == 0)
    for (int f = factor; f > 1; f /= 2) factors.push_back(2);
  else
    factors.push_back(factor);

  std::vector<StageDesign> stages(factors.size());
  // Designed from the top down, so that the first stage can absorb the fraction
  // of the chain's delay: a fractional delay needs a long filter that starts
  // smoothly; on a short one its interpolation error would cost tens of dB.
  int rate = factor;
  double laterDelayAtTop = 0.0;  // delay of the later stages, in samples at the highest rate
  for (size_t i = factors.size(); i-- > 0;) {
    const int stageFactor = factors[i];
    const int lowerRate = rate / stageFactor;
    // Cycles per sample at this stage's rate. The first stage makes the real
    // transition band; the later ones pass the lower band untouched and reject
    // its images around each multiple of their input rate.
    const double passbandEdge = (i == 0 ? (1.0 - band) * 0.5 : 0.5) / rate;
    const double stopbandEdge = (i == 0 ? 0.5 : lowerRate - 0.5) / rate;

    StageDesign& stage = stages[i];
    stage.factor = stageFactor;
    if (phase == EResamplerPhase::kLinear) {
      // A length whose centre lies on a whole lower-rate sample; the sum of such
      // delays is whole.
      stage.taps = fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, attenuationDb, 1.0, rate);
      stage.delay = static_cast<double>(stage.taps.size() - 1) / 2.0;
    } else {
      const std::vector<double> linear =
          fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, attenuationDb, 1.0, 1);
      if (i == 0) {
        // At the first stage's rate a whole lower-rate sample is stageFactor
        // samples; align the whole chain's delay to that.
        const double laterDelay = laterDelayAtTop / (factor / rate);
        const double offset = std::fmod(stageFactor - std::fmod(laterDelay, stageFactor), stageFactor);
        stage.taps = fir::ToMinimumPhase(linear, attenuationDb, stageFactor, offset);
      } else {
        stage.taps = fir::ToMinimumPhase(linear, attenuationDb, 0);
      }
      stage.delay = fir::DcGroupDelay(stage.taps);
    }
    laterDelayAtTop += stage.delay * (factor / rate);
    rate = lowerRate;
  }
  return stages;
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

  const double band = std::clamp(transBandPercent, 0.1, 90.0) / 100.0;
  // Kaiser's length estimate is optimistic, more so at high attenuation (about 3 dB short
  // at 150 dB, 5 dB at 180 dB); designing for a little more keeps the promise.
  const double requested = std::max(attenuationDb, 20.0);
  const double attenuation = requested + 1.0 + std::max(0.0, (requested - 100.0) * 0.1);
  std::vector<StageDesign> designs = DesignStages(factor_, band, attenuation, phase);

  double delayAtTop = 0.0;
  int rate = 1;
  for (const StageDesign& design : designs) {
    rate *= design.factor;
    delayAtTop += design.delay * (factor_ / rate);
  }
  // Whole by construction (the minimum-phase alignment up to a few thousandths).
  delayLowRate_ = static_cast<int>(std::lround(delayAtTop / factor_));

  // Interpolation zero-stuffs, so each up stage's filter gains its factor.
  const fir::CorrelateFn kernel = fir::BestCorrelateKernel();
  stages_.reserve(designs.size());
  if (upsampling_) {
    int inLen = maxInLen_;
    for (size_t i = 0; i < designs.size(); ++i) {
      std::vector<double> taps = designs[i].taps;
      for (double& tap : taps) tap *= designs[i].factor;
      // The last stage's inputs come at factor / its factor times the lower rate.
      const bool last = i + 1 == designs.size();
      const int withheld = last ? delayLowRate_ * (factor_ / designs[i].factor) : 0;
      stages_.emplace_back(taps, designs[i].factor, true, inLen, withheld, kernel);
      inLen *= designs[i].factor;
    }
  } else {
    int inLen = maxInLen_;
    for (size_t i = designs.size(); i-- > 0;) {
      const int withheld = i == 0 ? delayLowRate_ : 0;
      stages_.emplace_back(designs[i].taps, designs[i].factor, false, inLen, withheld, kernel);
      inLen = stages_.back().getMaxOutLen(inLen);
    }
  }
  clear();
}

void PolyphaseResampler::clear() noexcept {
  for (ResamplerStage& stage : stages_) stage.clear();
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
  output = nullptr;
  length = std::min(length, maxInLen_);
  const double* stageInput = input;
  int count = length;
  for (ResamplerStage& stage : stages_) {
    count = stage.process(stageInput, count, output);
    stageInput = output;
  }
  return count;
}

}  // namespace quillmere
