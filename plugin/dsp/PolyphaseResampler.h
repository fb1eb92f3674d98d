// Integer-ratio sample-rate converter (up or down by a whole factor, 4 in this
// plug-in) built on one polyphase FIR low-pass.
//
// Behaviour the oversampler relies on:
//  - every process() call consumes all of its input;
//  - the converter withholds its own delay: output position 0 lines up with input
//    position 0, and the samples that the filter delay would have pushed out first
//    are simply not returned. After that initial shortfall each call returns
//    exactly factor x input (up) or one sample per `factor` inputs (down), never in
//    bursts;
//  - getInLenBeforeOutPos(0) + getLatencyFrac() is that shortfall in input samples.
//    The filter is aligned at construction so its delay is a whole number of
//    samples at the lower rate, hence getLatencyFrac() is 0.
//
// Design choice: one direct polyphase filter rather than two cascaded 2x half-band
// stages. The plug-in runs the minimum-phase settings, and the minimum-phase
// transform destroys the zero taps that make half-band stages cheap, so the
// cascade would save far less than its usual half; it would also need two
// designs, two delay alignments, and would leave images of the 2x stage's
// symmetric transition band above the host Nyquist. One filter keeps a single
// clear meaning of the transition band: the pass band ends at
// (1 - band / 100) x the lower Nyquist frequency and the stop band starts exactly at
// the lower Nyquist frequency, so nothing above it images or aliases by more than
// the requested attenuation.
//
// Everything is sized in the constructor; process() and clear() never allocate,
// lock or wait.
#pragma once

#include <vector>

namespace quillmere {

enum class EResamplerPhase { kLinear, kMinimum };

class PolyphaseResampler {
 public:
  // The ratio of the two rates must be a whole number (either way round).
  // maxInLen is the largest input length one process() call may pass.
  PolyphaseResampler(double srcSampleRate, double dstSampleRate, int maxInLen,
                     double transBandPercent, double attenuationDb, EResamplerPhase phase);

  // Consumes `length` input samples (at most maxInLen; any excess is ignored) and
  // points `output` at the samples produced, valid until the next call. Returns
  // their count.
  int process(const double* input, int length, double*& output) noexcept;

  // Input samples the converter takes in before it produces output position
  // outPos (whole part); the shortfall of the first calls is
  // getInLenBeforeOutPos(0) + getLatencyFrac() input samples.
  int getInLenBeforeOutPos(int outPos) const noexcept;
  int getLatency() const noexcept { return getInLenBeforeOutPos(0); }
  double getLatencyFrac() const noexcept { return 0.0; }

  // The most output samples one call can return for maxInLen input samples.
  int getMaxOutLen(int maxInLen) const noexcept;

  // Back to the state right after construction, including the initial shortfall.
  void clear() noexcept;

  int getFactor() const noexcept { return factor_; }
  bool isUpsampler() const noexcept { return upsampling_; }
  int getMaxInLen() const noexcept { return maxInLen_; }
  // The prototype low-pass at the higher rate, as designed (for inspection).
  const std::vector<double>& getPrototype() const noexcept { return prototype_; }

 private:
  int processUp(const double* input, int length) noexcept;
  int processDown(const double* input, int length) noexcept;

  int factor_ = 1;
  bool upsampling_ = true;
  int maxInLen_ = 0;
  std::vector<double> prototype_;
  // Filter delay in samples at the lower rate (the prototype's delay / factor).
  int delayLowRate_ = 0;

  // Up: taps per phase, and the coefficients time-reversed per phase and
  // interleaved, coeffs[j * factor + p], so one pass over the input window feeds
  // all phases at once. Down: the time-reversed prototype, padded to a multiple of
  // four so the dot product runs in four independent lanes.
  int tapsPerPhase_ = 0;
  int tapCount_ = 0;
  std::vector<double> coeffs_;

  // Input delay line: the last (taps - 1) inputs followed by the current call's.
  std::vector<double> line_;
  int historyLength_ = 0;
  std::vector<double> out_;

  // Up: input samples whose outputs are still to be withheld.
  // Down: decimated outputs still to be withheld, and the offset of the next
  // decimation point from the next input sample.
  int withheldLeft_ = 0;
  int nextDecimationOffset_ = 0;
};

}  // namespace quillmere
