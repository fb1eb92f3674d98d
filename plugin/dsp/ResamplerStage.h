// One integer-factor step of the sample-rate converter: a polyphase FIR that
// interpolates (zero-stuffing up, then low-pass) or decimates (low-pass, then
// keeping every factor-th sample), on one low-pass designed at the stage's
// higher rate. The converter chains one or more of these.
//
// The filters run on the lane kernel (see FirKernels.h): the signal is cut
// into kLanes stretches (of one channel, or of two channels filtered by the
// same design: the stages of a stereo pair run together), laid side by side,
// and one correlation per phase computes every stretch at once:
//  - up: each lane's run is its stretch of the input delay line (the last
//    taps per phase - 1 inputs, then the current call's); phase p of every
//    output is one correlation of the runs with the phase's reversed taps, and
//    the phases are then interleaved into each channel's output;
//  - down: for each decimation the filter reads every factor-th input, so
//    phase q's runs are the inputs q samples before each decimation point;
//    the phases' correlations chain into the same sums, phase after phase.
// Each output's sum is the same sequence of operations however the signal
// was cut, so a stream depends neither on its calls nor on its partner.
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
                 fir::LaneCorrelateFn kernel);

  // Runs another design of the same factor and at most the capacity's taps per
  // phase from now on, starting from the cleared state. False (and nothing
  // changed) when it does not fit.
  bool setDesign(const ConverterStageDesign& design, int withheld) noexcept;

  // Consumes all `length` (<= maxInLen) samples; `output` points at the samples
  // produced, valid until the next call. Returns their count.
  int process(const double* input, int length, double*& output) noexcept;

  // The stages of several channels (up to kMaxGroup) on one call each: the
  // same as each stage's process() on its own input, which is what runs when
  // the stages are not alike (design, direction, state). outputs[i] points at
  // stage i's samples; the count is theirs.
  static constexpr int kMaxGroup = 2;
  static int processGroup(ResamplerStage* const* stages, int count, const double* const* inputs, int length,
                          double** outputs) noexcept;

  // Back to the state after construction, including the withheld start.
  void clear() noexcept;

  // The most samples one call can return for `length` inputs.
  int getMaxOutLen(int length) const noexcept;
  int getFactor() const noexcept { return factor_; }
  int getTapsPerPhase() const noexcept { return tapsPerPhase_; }

 private:
  // On the current call's inputs, already in each stage's delay line; the
  // group's lane scratch is this stage's.
  int processUp(ResamplerStage* const* group, int channels, int length) noexcept;
  int processDown(ResamplerStage* const* group, int channels, int length) noexcept;
  bool runsInStepWith(const ResamplerStage& other) const noexcept;
  // The lanes' input rows: channel c's stretches of sources[c], read every
  // `stride`-th sample, `rows` outputs per stretch.
  void fillLanes(const double* const* sources, int channels, int stride, int rows, double* x) const noexcept;

  int factor_;
  bool up_;
  int maxInLen_;
  int withheld_;
  fir::LaneCorrelateFn kernel_;
  fir::LaneGatherFn gather_;
  fir::LaneScatterFn scatter_;
  fir::LaneHistoryFn history_;
  int capacityTapsPerPhase_;
  int tapsPerPhase_ = 0;
  // The design's up or down runs (see ConverterStageDesign).
  const double* coeffs_ = nullptr;
  // History, then the current call's inputs, then room for the last lane's
  // stretch to run past them (its outputs there are discarded).
  std::vector<double> line_;
  int historyLength_ = 0;
  // The lanes' input runs, and their outputs (up: one block per phase).
  std::vector<double> laneInputs_;
  std::vector<double> laneOutputs_;
  // The call's output, then room for the last lane's discarded outputs.
  std::vector<double> out_;

  int withheldLeft_ = 0;
  // Down: offset of the next decimation point from the next input sample.
  int nextDecimationOffset_ = 0;
};

}  // namespace quillmere
