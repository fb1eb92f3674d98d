// Biquad filter with the nine responses of the RBJ Audio EQ Cookbook, smoothed
// parameter changes and direct-form-I state for two channels that share one set of
// coefficients. The class computes coefficients; the signal path runs the
// difference equation inline on the public state (process() is the same step).
#pragma once

#include <cmath>
#include <cstdint>

enum EFilterType : int32_t {
  kLowPass = 0,
  kHighPass = 1,
  kBandPassSkirt = 2,   // constant skirt gain, peak gain = Q
  kBandPassPeak = 3,    // constant 0 dB peak gain
  kNotch = 4,
  kAllPass = 5,
  kPeaking = 6,
  kLowShelf = 7,
  kHighShelf = 8,
};

class rbjfilter {
 public:
  // One-pole glide of a parameter towards its target.
  struct Smoother {
    double coefficient;
    double complement;  // 1 - coefficient, stored as its own constant
    double state;
    double copiedTarget;
  };
  struct PastInputs {
    double x1, x2;
  };
  struct PastOutputs {
    double y1, y2;
  };

  rbjfilter();

  void SetType(EFilterType type);
  void SetQ(double q);
  void SetFreq(double frequencyHz);
  void SetGain(double gainDb);
  void SetSampleRate(long sampleRate);
  void SetBW(double octaves);
  void SetS(double slope);

  void SmoothParameters();
  void InitializeState();
  double GetResponse(double frequencyHz) const;

  // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 on channel 0 or 1.
  double process(int channel, double x) noexcept {
    PastInputs& in = pastInputs[channel];
    PastOutputs& out = pastOutputs[channel];
    const double y = b0 * x + b1 * in.x1 + b2 * in.x2 - a1 * out.y1 - a2 * out.y2;
    in.x2 = in.x1;
    in.x1 = x;
    out.y2 = out.y1;
    out.y1 = y;
    return y;
  }

  // True when any smoother is still 1e-6 or more away from its target: the
  // signal path then calls SmoothParameters() before the next sample.
  bool NeedsSmoothing() const noexcept {
    return std::fabs(qSmoother.state - qSmoother.copiedTarget) >= 1e-6 ||
           std::fabs(frequencySmoother.state - frequencySmoother.copiedTarget) >= 1e-6 ||
           std::fabs(gainSmoother.state - gainSmoother.copiedTarget) >= 1e-6;
  }

  // Fields in this order; the signal path reads coefficients and state directly.
  EFilterType type;
  double Q;
  double bandwidth;     // octaves, as last given to SetBW
  double slopeS;        // shelf slope, as last given to SetS
  double frequencyHz;   // target
  double gainDb;        // target
  double currentQ;
  double currentFrequencyHz;
  double currentGainDb;
  int64_t sampleRate;
  double A;
  double omega, sinOmega, cosOmega, alpha;
  double a0, a1, a2, b0, b1, b2;  // normalised: a0 is 1
  PastInputs pastInputs[2];
  PastOutputs pastOutputs[2];
  Smoother qSmoother, frequencySmoother, gainSmoother;
  double lastQ, lastFrequencyHz, lastGainDb;
  int64_t lastSampleRate;
  bool recompute;

 private:
  // Coefficients from the current values and the sample rate, divided by a0.
  void ComputeCoefficients();
};
