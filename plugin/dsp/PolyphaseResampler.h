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
// The filters come from a shared ConverterDesign (see there for the stage plan
// and the delay bookkeeping). The delay is withheld by the stage at the output
// end (the last up stage, the last down stage), because a sample dropped
// earlier would still have fed the later stages' filters.
//
// Everything is sized in the constructor, for every design the converter may
// be switched to; process(), clear() and selectDesign() never allocate, lock
// or wait.
#pragma once

#include "plugin/dsp/ConverterDesign.h"
#include "plugin/dsp/ResamplerStage.h"

#include <memory>
#include <vector>

namespace quillmere {

class PolyphaseResampler {
 public:
  // The ratio of the two rates must be a whole number (either way round).
  // maxInLen is the largest input length one process() call may pass.
  // Runs the shared design for these settings.
  PolyphaseResampler(double srcSampleRate, double dstSampleRate, int maxInLen,
                     double transBandPercent, double attenuationDb, EResamplerPhase phase);

  // Runs designs[0]; sized so that selectDesign() can switch to any of them.
  // All designs must have the same factor and stage count (non-empty list).
  PolyphaseResampler(std::vector<std::shared_ptr<const ConverterDesign>> designs, bool upsampling, int maxInLen);

  // Switches to designs[index] and clears. Audio thread safe. False (nothing
  // changed) for an index out of range.
  bool selectDesign(size_t index) noexcept;

  // Consumes `length` input samples (at most maxInLen; any excess is ignored) and
  // points `output` at the samples produced, valid until the next call. Returns
  // their count.
  int process(const double* input, int length, double*& output) noexcept;

  // The converters of up to ResamplerStage::kMaxGroup channels, each on its
  // own input, run side by side: the same as each one's process() (which is
  // what runs for converters that are not alike). outputs[i] points at
  // converter i's samples; returns their count.
  static int processGroup(PolyphaseResampler* const* converters, int count, const double* const* inputs, int length,
                          double** outputs) noexcept;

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
  void configureStages() noexcept;

  std::vector<std::shared_ptr<const ConverterDesign>> designs_;
  size_t selected_ = 0;
  int factor_ = 1;
  bool upsampling_ = true;
  int maxInLen_ = 0;
  // Filter delay in samples at the lower rate.
  int delayLowRate_ = 0;
  std::vector<ResamplerStage> stages_;
};

}  // namespace quillmere
