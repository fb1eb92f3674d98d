// One integer-factor step of the sample-rate converter: a polyphase FIR that
// interpolates (zero-stuffing up, then low-pass) or decimates (low-pass, then
// keeping every factor-th sample), on one low-pass designed at the stage's
// higher rate. The converter chains one or more of these.
//
// Memory layout, so that every dot product is one contiguous run:
//  - up: the input delay line is the last (taps per phase - 1) inputs followed
//    by the current call's; phase p of every output is one correlation of that
//    line with the phase's reversed taps, and the phases are then interleaved;
//  - down: for each decimation the filter reads every factor-th input, so the
//    needed inputs are first copied out into one contiguous run per phase (cheap
//    next to the dot products), and all phases are summed in one correlation.
//
// A stage may withhold the start of its output (up: the outputs of its first
// `withheld` inputs; down: its first `withheld` outputs); the converter uses
// that on its output-end stage to remove the filter delay.
//
// The coefficients belong to a shared design that outlives the stage. Sized at
// construction for designs up to a given number of taps per phase;
// process(), clear() and setDesign() never allocate, lock or wait.
#pragma once

#include "plugin/dsp/ConverterDesign.h"
#include "plugin/dsp/FirKernels.h"

#include <vector>

namespace quillmere {

class ResamplerStage {
 public:
  // maxInLen: the longest input of one call. capacityTapsPerPhase: the longest
  // phase of any design setDesign() will be given (at least the design's own).
  ResamplerStage(const ConverterStageDesign& design, bool up, int maxInLen, int withheld, int capacityTapsPerPhase,
                 fir::CorrelateFn kernel);

  // Runs another design of the same factor and at most the capacity's taps per
  // phase from now on, starting from the cleared state. False (and nothing
  // changed) when it does not fit.
  bool setDesign(const ConverterStageDesign& design, int withheld) noexcept;

  // Consumes all `length` (<= maxInLen) samples; `output` points at the samples
  // produced, valid until the next call. Returns their count.
  int process(const double* input, int length, double*& output) noexcept;

  // Back to the state after construction, including the withheld start.
  void clear() noexcept;

  // The most samples one call can return for `length` inputs.
  int getMaxOutLen(int length) const noexcept;
  int getFactor() const noexcept { return factor_; }
  int getTapsPerPhase() const noexcept { return tapsPerPhase_; }

 private:
  int processUp(int length) noexcept;
  int processDown(int length) noexcept;

  int factor_;
  bool up_;
  int maxInLen_;
  int withheld_;
  fir::CorrelateFn kernel_;
  int capacityTapsPerPhase_;
  int tapsPerPhase_ = 0;
  // The design's up or down runs (see ConverterStageDesign).
  const double* coeffs_ = nullptr;
  std::vector<double> line_;
  int historyLength_ = 0;
  // Up: one run of outputs per phase. Down: one run of inputs per phase.
  std::vector<double> scratch_;
  std::ptrdiff_t scratchStride_ = 0;
  std::vector<double> out_;

  int withheldLeft_ = 0;
  // Down: offset of the next decimation point from the next input sample.
  int nextDecimationOffset_ = 0;
};

}  // namespace quillmere
