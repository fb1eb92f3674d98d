// The array passes of the compressor's detector and gain stage over one chunk
// of frames, in a baseline x86-64 build and AVX2+FMA and AVX-512 builds chosen
// at run time (4 or 8 doubles per step, fused multiply-adds), so the plug-in
// still loads on any x86-64 CPU. The three builds run the same formulas; they
// differ only by rounding (a fused multiply-add rounds once).
//
// Every kernel reads and writes frames [0, n); an output array never
// overlaps an input array. NaN and infinite input samples read as 0 wherever
// a feedback state would keep them.
#pragma once

namespace quillmere::chunk {

// Four doubles handled as one value (a GCC vector): the kernels step the
// independent one-pole recursions side by side in its lanes.
using Lanes4 = double __attribute__((vector_size(32)));

// The serial states the envelope kernel carries from chunk to chunk.
struct EnvelopeState {
  double inputLevel;  // input meter envelope
  double envelopeDb;  // level above the threshold, smoothed (dB)
  double boost;       // "All In" boost
  double meterLevel;  // lower meter envelope
};

// The peaks the level history keeps, raised frame by frame in the envelope
// loop: its serial chain leaves room for them (a pass of their own would
// cost the signal path a few per cent). Cleared by the caller.
struct PeakState {
  double input;     // over inputPeak
  double detector;  // over the detector's level
  double output;    // over the output peaks of the lower meter's frames
};

struct EnvelopeCoefficients {
  double inAttack, inRelease;
  double attack, release;  // level envelope
  double boostRise, boostFall;
  double meterAttack, meterRelease;
};

struct MixSettings {
  bool impetus;  // the saturator is on where impetus[i] > 0
  double impetusAmount, impetusGain, impetusLimit;
};

struct Kernels {
  // inputPeak[i] = max(|xR[i]|, |xL[i]|) (0 when not finite);
  // level[i] = max(|dR[i]|, |dL[i]|), each side 0 when not finite.
  void (*rectify)(const double* xL, const double* xR, const double* dL, const double* dR, double* inputPeak,
                  double* level, int n) noexcept;
  // As rectify, but keeps the detector samples (0 when not finite) for the
  // high-pass instead of their louder magnitude.
  void (*rectifyForFilter)(const double* xL, const double* xR, const double* dL, const double* dR,
                           double* inputPeak, double* detectorL, double* detectorR, int n) noexcept;
  // peak[i] = max(|b[i]|, |a[i]|), 0 when not finite: the meters' input.
  void (*finitePeak)(const double* a, const double* b, double* peak, int n) noexcept;
  // level[i] = max(|b[i]|, |a[i]|)
  void (*louderMagnitude)(const double* a, const double* b, double* level, int n) noexcept;
  // True when any x[i] >= bound.
  bool (*anyAtLeast)(const double* x, double bound, int n) noexcept;
  // True when any x[i] > bound.
  bool (*anyAbove)(const double* x, double bound, int n) noexcept;
  // arg[i] = level[i], or 1 where the level is below 1e-25 (silence): what
  // the logarithm of the level is taken of.
  void (*logArgument)(const double* level, double* arg, int n) noexcept;
  // over[i] = 20 log10(level) - thresholdDb[i] where that is positive and the
  // level is not silence, else 0; logLevel holds ln of logArgument's output.
  void (*levelAboveThreshold)(const double* level, const double* logLevel, const double* thresholdDb, double* over,
                              int n) noexcept;
  // The serial part, one one-pole step per frame for each state:
  //   state := state x coefficient + target x (1 - coefficient),
  // the attack coefficient for a target above the state. The input meter
  // follows inputPeak, the level envelope follows over; the boost rises
  // towards 4 when over jumps more than 5 dB past the envelope and falls
  // otherwise. The lower meter follows meterInput over its own meterFrames
  // frames in the same loop (the recursions are independent, so their
  // latencies overlap). Writes envelopeDb[i] and boost[i] for i < n.
  // With `peaks`, also raises peaks->input over inputPeak[i] and
  // peaks->detector over level[i] (i < n), and peaks->output over
  // outputPeak[i] (i < meterFrames).
  void (*followEnvelopes)(const EnvelopeCoefficients& k, EnvelopeState& state, const double* inputPeak,
                          const double* over, double* envelopeDb, double* boost, int n, const double* meterInput,
                          int meterFrames, PeakState* peaks, const double* level, const double* outputPeak) noexcept;
  // followEnvelopes over a chunk whose `over` is 0 throughout (the detector
  // below a settled threshold) and whose level envelope starts below 1e-16
  // dB: the envelope and the boost then only fall, the gain stays exactly 1,
  // and no frame's envelope or boost is needed, only the states at its end,
  // which equal followEnvelopes's to the bit, as do the peaks (always
  // raised). The meters, which are only shown, step two frames at a time
  // and so may differ from followEnvelopes's by rounding.
  void (*followQuietEnvelopes)(const EnvelopeCoefficients& k, EnvelopeState& state, const double* inputPeak, int n,
                               const double* meterInput, int meterFrames, PeakState& peaks, const double* level,
                               const double* outputPeak) noexcept;
  // gainReductionDb[i] = -envelopeDb[i] (R - 1) / R with R = ratio, or
  // 12 + boost[i] when boost is not null ("All In"); expArg[i] is it times
  // ln(10) / 20, the exponent of the linear gain reduction. Without
  // gainReductionDb (null) only expArg is written.
  void (*gainReduction)(const double* envelopeDb, const double* boost, double ratio, double* gainReductionDb,
                        double* expArg, int n) noexcept;
  // y = x gainReduction makeup; with Impetus, y := k y (1 - |a y|) with y
  // held within +-limit first; out = y (1 - dry) + x dry. Right side only
  // when xR and outR are not null. peak[i] is finitePeak of the outputs
  // (outL alone without the right side), taken while they are at hand.
  void (*mix)(const MixSettings& m, const double* xL, const double* xR, const double* gainReduction,
              const double* makeup, const double* dryShare, const double* impetus, double* outL, double* outR,
              double* peak, int n) noexcept;
  const char* name;  // "AVX-512", "AVX2" or "baseline"
};

const Kernels& BaselineKernels() noexcept;
// The AVX2+FMA kernels, or nullptr when this CPU (or this build) has none.
const Kernels* Avx2Kernels() noexcept;
// The AVX-512 (F, BW, DQ, VL) kernels, or nullptr.
const Kernels* Avx512Kernels() noexcept;
// The fastest kernels this CPU runs, chosen once per process; VANTOR_DSP_ISA
// in the environment can cap the choice (InstructionSetCap.h).
const Kernels& BestKernels() noexcept;

}  // namespace quillmere::chunk
