// Integer-ratio sample-rate converter (up or down by a whole factor, 4 in this
// plug-in), built as a chain of polyphase FIR stages.
//
// Behaviour the oversampler relies on:
//  - every process() call consumes all of its input;
//  - the converter withholds its own delay: output position 0 lines up with input
//    position 0, and the samples that the filter delay would have pushed out first
//    are simply not returned. After that initial shortfall each call returns
//    exactly factor x input (up) or one sample per `factor` inputs (down), never in
//    bursts;
//  - getInLenBeforeOutPos(0) + getLatencyFrac() is that shortfall in input samples.
//    The filters are aligned at construction so that their delay is a whole number
//    of samples at the lower rate, hence getLatencyFrac() is 0.
//
// Meaning of the settings: the pass band ends at (1 - band / 100) x the lower
// Nyquist frequency and the stop band starts exactly at the lower Nyquist
// frequency, so nothing above it images or aliases by more than the requested
// attenuation; minimum phase or linear phase.
//
// Design: for a power-of-two factor, a cascade of 2x stages. The stage next to
// the lower rate carries the whole steep transition band, but at only twice the
// lower rate, so it needs half the taps per output of a direct 4x filter. Every
// further 2x stage only has to pass the lower band and reject its images, which
// lie far above (from 1.5x the lower rate on, for the second stage of 4x): a
// filter of a few dozen taps. At quality 2 that is about 800 multiply-adds per
// host sample for up plus down (2 x 163 + 4 x 18 each way) instead of about 1270. (Half-band stages would
// halve the steep stage again, but only for linear phase: the minimum-phase
// transform destroys their zero taps, and the plug-in runs minimum phase.)
// The cascade is minimum phase when its stages are: the zeros of H(z^2) are
// square roots of zeros inside the unit circle. Other factors use one stage.
//
// Delay bookkeeping: the chain's delay at the higher rate is the sum of the
// stage delays, each scaled by the ratio of the highest rate to its rate. Linear
// phase: every stage's length puts its delay on whole lower-rate samples.
// Minimum phase: only the first (long, steep) stage is aligned, by a fractional
// delay that makes the sum whole; on a short filter that shift would cost tens
// of dB of stop band. The delay is withheld by the stage at the output end (the
// last up stage, the last down stage), because a sample dropped earlier would
// still have fed the later stages' filters.
//
// Everything is sized in the constructor; process() and clear() never allocate,
// lock or wait.
#pragma once

#include "plugin/dsp/ResamplerStage.h"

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
  // The stages in processing order (for inspection).
  const std::vector<ResamplerStage>& getStages() const noexcept { return stages_; }

 private:
  int factor_ = 1;
  bool upsampling_ = true;
  int maxInLen_ = 0;
  // Filter delay in samples at the lower rate.
  int delayLowRate_ = 0;
  std::vector<ResamplerStage> stages_;
};

}  // namespace quillmere
