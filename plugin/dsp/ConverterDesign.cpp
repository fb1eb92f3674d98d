// The converter's stage plan: one filter per stage, aligned so that the chain's
// delay is whole, split into polyphase coefficient runs.
#include "plugin/dsp/ConverterDesign.h"

#include "plugin/dsp/EquirippleDesign.h"
#include "plugin/dsp/FirDesign.h"

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// Pass-band ripple of an equiripple filter: under 0.001 dB, so that the
// filters of a round trip stay well inside 0.01 dB. Letting the pass band
// ripple this much more than the stop band is what makes the equiripple
// design shorter than a window design.
constexpr double kPassRipple = 1e-4;

// The linear-phase prototype of an unaligned minimum-phase stage: equiripple,
// or the Kaiser design should the exchange ever fail. (The aligned first stage
// stays a Kaiser design: its fractional delay is an interpolation that needs
// a stop band falling away towards the Nyquist frequency; on the flat stop
// band of an equiripple filter it costs 20 to 30 dB.)
std::vector<double> EquiripplePrototype(double passbandEdge, double stopbandEdge, double attenuationDb,
                                        double kaiserAttenuationDb) {
  std::vector<double> taps =
      fir::DesignShortestEquirippleLowpass(passbandEdge, stopbandEdge, kPassRipple, attenuationDb);
  if (taps.empty()) return fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, kaiserAttenuationDb, 1.0, 1);
  // Exactly unity at DC (the ripple would otherwise put it up to 1e-4 off):
  // a constant signal must come back unchanged.
  double sum = 0.0;
  for (double tap : taps) sum += tap;
  for (double& tap : taps) tap /= sum;
  return taps;
}

struct StageFilter {
  int factor;
  std::vector<double> taps;  // at the stage's higher rate, unity gain
  double delay;              // group delay at DC, in samples at the stage's higher rate
};

// Stages from the lower rate up. Rates are in units of the lower rate, whose
// Nyquist frequency is 0.5.
// attenuationDb: what the stop band must reach; Kaiser designs aim
// higher, because their length estimate is optimistic.
std::vector<StageFilter> DesignStageFilters(int factor, double band, double attenuationDb, EResamplerPhase phase) {
  // About 3 dB short at 150 dB, 5 dB at 180 dB: designing for a little more keeps the promise.
  const double kaiserAttenuationDb = attenuationDb + std::max(0.0, (attenuationDb - 101.0) * 0.1);
  std::vector<int> factors;
  if (factor > 1 && (factor & (factor - 1)) == 0)
    for (int f = factor; f > 1; f /= 2) factors.push_back(2);
  else
    factors.push_back(factor);

  std::vector<StageFilter> stages(factors.size());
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

    StageFilter& stage = stages[i];
    stage.factor = stageFactor;
    if (phase == EResamplerPhase::kLinear) {
      // A length whose centre lies on a whole lower-rate sample; the sum of such
      // delays is whole.
      stage.taps = fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, kaiserAttenuationDb, 1.0, rate);
      stage.delay = static_cast<double>(stage.taps.size() - 1) / 2.0;
    } else {
      if (i == 0) {
        const std::vector<double> linear =
            fir::DesignKaiserLowpass(passbandEdge, stopbandEdge, kaiserAttenuationDb, 1.0, 1);
        // At the first stage's rate a whole lower-rate sample is stageFactor
        // samples; align the whole chain's delay to that.
        const double laterDelay = laterDelayAtTop / (factor / rate);
        const double offset = std::fmod(stageFactor - std::fmod(laterDelay, stageFactor), stageFactor);
        stage.taps = fir::ToMinimumPhase(linear, attenuationDb, stageFactor, offset);
      } else {
        const std::vector<double> linear =
            EquiripplePrototype(passbandEdge, stopbandEdge, attenuationDb, kaiserAttenuationDb);
        stage.taps = fir::ToMinimumPhase(linear, attenuationDb, 0);
      }
      stage.delay = fir::DcGroupDelay(stage.taps);
    }
    laterDelayAtTop += stage.delay * (factor / rate);
    rate = lowerRate;
  }
  return stages;
}

ConverterStageDesign SplitIntoPhases(const StageFilter& filter) {
  ConverterStageDesign stage;
  stage.factor = std::max(filter.factor, 1);
  const int factor = stage.factor;
  const int length = std::max(static_cast<int>(filter.taps.size()), 1);
  stage.tapsPerPhase = (length + factor - 1) / factor;
  const size_t size = static_cast<size_t>(stage.tapsPerPhase) * static_cast<size_t>(factor);
  stage.downCoeffs.assign(size, 0.0);
  stage.upCoeffs.assign(size, 0.0);
  for (int p = 0; p < factor; ++p)
    for (int j = 0; j < stage.tapsPerPhase; ++j) {
      const size_t tap = static_cast<size_t>((stage.tapsPerPhase - 1 - j) * factor + p);
      const size_t at = static_cast<size_t>(p * stage.tapsPerPhase + j);
      const double value = tap < filter.taps.size() ? filter.taps[tap] : 0.0;
      stage.downCoeffs[at] = value;
      stage.upCoeffs[at] = value * factor;
    }
  return stage;
}

}  // namespace

std::shared_ptr<const ConverterDesign> DesignConverter(int factor, double transBandPercent, double attenuationDb,
                                                       EResamplerPhase phase) {
  auto design = std::make_shared<ConverterDesign>();
  design->factor = std::max(factor, 1);
  const double band = std::clamp(transBandPercent, 0.1, 90.0) / 100.0;
  // One dB of margin over the requested stop band.
  const double attenuation = std::max(attenuationDb, 20.0) + 1.0;
  const std::vector<StageFilter> filters = DesignStageFilters(design->factor, band, attenuation, phase);

  double delayAtTop = 0.0;
  int rate = 1;
  for (const StageFilter& filter : filters) {
    rate *= filter.factor;
    delayAtTop += filter.delay * (design->factor / rate);
    design->stages.push_back(SplitIntoPhases(filter));
  }
  // Whole by construction (the minimum-phase alignment up to a few thousandths).
  design->delayLowRate = static_cast<int>(std::lround(delayAtTop / design->factor));
  return design;
}

}  // namespace quillmere
