// Cookbook biquad: coefficient computation and parameter smoothing.
#include "plugin/dsp/rbjfilter.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// Each SmoothParameters call moves every smoothed value 1% of the way to its target. For example,
// a state of 1000 with a target of 2000 becomes 1010. The smoothers advance only when a setter
// runs.
constexpr double kSmootherCoefficient = 0.99;
// The double nearest to 1 - 0.99, kept as written rather than computed.
constexpr double kSmootherComplement = 0.010000000000000009;

// Any type whose integer value exceeds 8 is computed as kPeaking. Both the A choice and the
// coefficient switch therefore always see a handled type.
EFilterType EffectiveType(EFilterType type) {
  return static_cast<int32_t>(type) > 8 ? kPeaking : type;
}

}  // namespace

// The defaults are a 1 kHz peaking filter at 0 dB. With A = 1, the numerator and denominator
// coefficients are equal, so the filter passes the signal unchanged.
rbjfilter::rbjfilter()
    : type(kPeaking),
      Q(1.0),
      bandwidth(1.0),
      slopeS(1.0),
      frequencyHz(1000.0),
      gainDb(0.0),
      currentQ(1.0),
      currentFrequencyHz(1000.0),
      currentGainDb(0.0),
      sampleRate(44100),
      A(1.0),
      omega(0.0),
      sinOmega(0.0),
      cosOmega(1.0),
      alpha(0.0),
      a0(1.0),
      a1(0.0),
      a2(0.0),
      b0(1.0),
      b1(0.0),
      b2(0.0),
      pastInputs{},
      pastOutputs{},
      qSmoother{kSmootherCoefficient, kSmootherComplement, 0.0, 0.0},
      frequencySmoother{kSmootherCoefficient, kSmootherComplement, 0.0, 0.0},
      gainSmoother{kSmootherCoefficient, kSmootherComplement, 0.0, 0.0},
      lastQ(0.0),
      lastFrequencyHz(0.0),
      lastGainDb(0.0),
      lastSampleRate(0),
      recompute(true) {
  // InitializeState must come first. It seeds the smoothers, which start at 0 in the list above,
  // from Q, frequencyHz and gainDb, so the first coefficients use the targets directly.
  InitializeState();
  ComputeCoefficients();
}

// The type change takes effect at once, using the current smoothed values with no glide.
void rbjfilter::SetType(EFilterType newType) {
  type = newType;
  ComputeCoefficients();
}

// Only the target changes here. The smoothed Q reaches it over repeated setter calls, and the same
// holds for SetFreq and SetGain.
void rbjfilter::SetQ(double q) {
  Q = q;
  SmoothParameters();
}

void rbjfilter::SetFreq(double newFrequencyHz) {
  frequencyHz = newFrequencyHz;
  SmoothParameters();
}

void rbjfilter::SetGain(double newGainDb) {
  gainDb = newGainDb;
  SmoothParameters();
}

// The sample rate is not smoothed. Because it now differs from lastSampleRate, the coefficients
// are always recomputed in this call.
void rbjfilter::SetSampleRate(long newSampleRate) {
  sampleRate = newSampleRate;
  SmoothParameters();
}

// This uses the frequency target, not the smoothed value. At low frequencies ω / sin ω is close to
// 1, so 1 octave gives Q = 1 / (2 sinh(ln2 / 2)), about 1.414.
void rbjfilter::SetBW(double octaves) {
  bandwidth = octaves;
  omega = 2.0 * std::numbers::pi * frequencyHz / static_cast<double>(sampleRate);
  // Digital bandwidth: the ω / sin ω term corrects the bilinear warping.
  Q = 1.0 / (2.0 * std::sinh(std::numbers::ln2 / 2.0 * octaves * omega / std::sin(omega)));
  SmoothParameters();
}

// A slope of zero or below becomes 0.1. At slope 1 the first term vanishes, so Q = 1 / √2, about
// 0.707, whatever the gain. A set here is replaced when the coefficients are next computed.
void rbjfilter::SetS(double slope) {
  if (slope <= 0.0) slope = 0.1;
  slopeS = slope;
  const EFilterType effective = EffectiveType(type);
  if (effective == kLowPass || effective == kHighPass)
    A = 1.0;
  else if (effective >= kPeaking)
    A = std::sqrt(std::pow(10.0, gainDb / 40.0));
  else
    A = std::sqrt(std::pow(10.0, gainDb / 20.0));
  Q = 1.0 / std::sqrt((1.0 / slope - 1.0) * (A + 1.0 / A) + 2.0);
  SmoothParameters();
}

// This is a one-pole step from each copied target. A recompute is skipped unless Q or gain moved
// more than 1e-4, the frequency moved more than 1e-4 of itself (0.1 Hz at 1 kHz), the rate
// changed, or recompute is set.
void rbjfilter::SmoothParameters() {
  qSmoother.copiedTarget = Q;
  frequencySmoother.copiedTarget = frequencyHz;
  gainSmoother.copiedTarget = gainDb;
  for (Smoother* s : {&qSmoother, &frequencySmoother, &gainSmoother})
    s->state = s->state * s->coefficient + s->copiedTarget * s->complement;
  currentQ = qSmoother.state;
  currentFrequencyHz = frequencySmoother.state;
  currentGainDb = gainSmoother.state;

  // Recompute only when a smoothed value has moved noticeably since the last time.
  if (!recompute && std::fabs(currentQ - lastQ) <= 1e-4 &&
      std::fabs(currentFrequencyHz - lastFrequencyHz) <= currentFrequencyHz * 1e-4 &&
      std::fabs(currentGainDb - lastGainDb) <= 1e-4 && sampleRate == lastSampleRate)
    return;
  ComputeCoefficients();
  lastQ = currentQ;
  lastFrequencyHz = currentFrequencyHz;
  lastGainDb = currentGainDb;
  lastSampleRate = sampleRate;
  recompute = false;
}

// Zeroes histories 0 and 1 and jumps every smoother onto its target. recompute forces the next
// SmoothParameters call to compute coefficients.
void rbjfilter::InitializeState() {
  pastInputs[0] = pastInputs[1] = PastInputs{0.0, 0.0};
  pastOutputs[0] = pastOutputs[1] = PastOutputs{0.0, 0.0};
  currentQ = lastQ = qSmoother.state = qSmoother.copiedTarget = Q;
  currentFrequencyHz = lastFrequencyHz = frequencySmoother.state = frequencySmoother.copiedTarget = frequencyHz;
  currentGainDb = lastGainDb = gainSmoother.state = gainSmoother.copiedTarget = gainDb;
  lastSampleRate = sampleRate;
  recompute = true;
}

void rbjfilter::ComputeCoefficients() {
  const EFilterType effective = EffectiveType(type);
  // Everything here derives from the smoothed current values and the unsmoothed sample rate.
  omega = 2.0 * std::numbers::pi * currentFrequencyHz / static_cast<double>(sampleRate);
  sinOmega = std::sin(omega);
  cosOmega = std::cos(omega);
  alpha = sinOmega / (2.0 * currentQ);
  if (effective == kLowPass || effective == kHighPass)
    A = 1.0;
  else if (effective >= kPeaking)
    A = std::pow(10.0, currentGainDb / 40.0);
  else
    A = std::pow(10.0, currentGainDb / 20.0);  // kept for inspection; unused below

  // r = √A gives the shelves' 2√A·α term. The default denominator 1 + α, −2c, 1 − α is shared by
  // every case that does not overwrite it.
  const double c = cosOmega, s = sinOmega, r = std::sqrt(A);
  double nb0 = 1.0, nb1 = 0.0, nb2 = 0.0, na0 = 1.0 + alpha, na1 = -2.0 * c, na2 = 1.0 - alpha;
  switch (effective) {
    case kLowPass:
      nb0 = (1.0 - c) / 2.0; nb1 = 1.0 - c; nb2 = (1.0 - c) / 2.0;
      break;
    case kHighPass:
      nb0 = (1.0 + c) / 2.0; nb1 = -(1.0 + c); nb2 = (1.0 + c) / 2.0;
      break;
    case kBandPassSkirt:
      nb0 = s / 2.0; nb1 = 0.0; nb2 = -s / 2.0;
      break;
    case kBandPassPeak:
      nb0 = alpha; nb1 = 0.0; nb2 = -alpha;
      break;
    case kNotch:
      nb0 = 1.0; nb1 = -2.0 * c; nb2 = 1.0;
      break;
    case kAllPass:
      nb0 = 1.0 - alpha; nb1 = -2.0 * c; nb2 = 1.0 + alpha;
      break;
    case kLowShelf:
      nb0 = A * ((A + 1.0) - (A - 1.0) * c + 2.0 * r * alpha);
      nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
      nb2 = A * ((A + 1.0) - (A - 1.0) * c - 2.0 * r * alpha);
      na0 = (A + 1.0) + (A - 1.0) * c + 2.0 * r * alpha;
      na1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
      na2 = (A + 1.0) + (A - 1.0) * c - 2.0 * r * alpha;
      break;
    case kHighShelf:
      nb0 = A * ((A + 1.0) + (A - 1.0) * c + 2.0 * r * alpha);
      nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
      nb2 = A * ((A + 1.0) + (A - 1.0) * c - 2.0 * r * alpha);
      na0 = (A + 1.0) - (A - 1.0) * c + 2.0 * r * alpha;
      na1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
      na2 = (A + 1.0) - (A - 1.0) * c - 2.0 * r * alpha;
      break;
    case kPeaking:
    default:
      nb0 = 1.0 + alpha * A; nb1 = -2.0 * c; nb2 = 1.0 - alpha * A;
      na0 = 1.0 + alpha / A; na1 = -2.0 * c; na2 = 1.0 - alpha / A;
      break;
  }
  // Dividing by na0 makes a0 exactly 1. For the 0 dB peaking default, this gives b0 = 1 and b1 =
  // a1.
  b0 = nb0 / na0;
  b1 = nb1 / na0;
  b2 = nb2 / na0;
  a1 = na1 / na0;
  a2 = na2 / na0;
  a0 = 1.0;
}

double rbjfilter::GetResponse(double f) const {
  // φ = sin²(πf / fs). The numerator and denominator are the squared magnitudes of the numerator
  // and denominator polynomials at f, written in φ. At f = 0, φ is 0 and the ratio reduces to
  // (bSum / aSum)².
  const double sinHalf = std::sin(std::numbers::pi * f / static_cast<double>(sampleRate));
  const double phi = sinHalf * sinHalf;
  const double bSum = b0 + b1 + b2;
  const double aSum = a0 + a1 + a2;
  const double numerator =
      bSum * bSum - 4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2) * phi + 16.0 * b0 * b2 * phi * phi;
  const double denominator =
      aSum * aSum - 4.0 * (a0 * a1 + 4.0 * a0 * a2 + a1 * a2) * phi + 16.0 * a0 * a2 * phi * phi;
  // 10 log10 of a ratio of squared magnitudes gives gain in dB. A zero numerator, such as a notch
  // at its centre, gives negative infinity.
  return 10.0 * std::log10(numerator / denominator);
}
