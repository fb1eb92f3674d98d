// The filters of an integer-factor sample-rate converter, designed once and
// laid out for the polyphase stages: a chain of stages from the lower rate up
// (2x stages for a power-of-two factor, else one stage), each with its
// low-pass split into phases.
//
// Meaning of the settings: the pass band ends at (1 - band / 100) x the lower
// Nyquist frequency and the stop band starts exactly at the lower Nyquist
// frequency, so nothing above it images or aliases by more than the requested
// attenuation; minimum phase or linear phase.
//
// The stage next to the lower rate carries the whole steep transition band,
// but at only twice the lower rate. Every further 2x stage only has to pass the
// lower band and reject its images, which lie far above (from 1.5x the lower
// rate on, for the second stage of 4x): a filter of a few dozen taps. (Half-band
// stages would halve the steep stage again, but only for linear phase: the
// minimum-phase transform destroys their zero taps, and the plug-in runs
// minimum phase.) The cascade is minimum phase when its stages are: the zeros
// of H(z^2) are square roots of zeros inside the unit circle.
//
// Delay bookkeeping: the chain's delay at the higher rate is the sum of the
// stage delays, each scaled by the ratio of the highest rate to its rate. Linear
// phase: every stage's length puts its delay on whole lower-rate samples.
// Minimum phase: only the first (long, steep) stage is aligned, by a fractional
// delay that makes the sum whole; on a short filter that shift would cost tens
// of dB of stop band.
//
// A design depends only on the factor and the settings (not on the sample
// rate: every edge is relative to it), is immutable once made, and is shared
// by every converter that runs it.
#pragma once

#include <memory>
#include <vector>

namespace quillmere {

enum class EResamplerPhase { kLinear, kMinimum };

struct ConverterStageDesign {
  int factor = 1;
  int tapsPerPhase = 0;
  // Phase p at [p * tapsPerPhase, (p + 1) * tapsPerPhase), time-reversed so
  // that the oldest input meets the tap of the largest lag. Up, phase p: taps
  // p, p + F, p + 2F, ... (output p of each input), times the factor because
  // interpolation zero-stuffs. Down, input phase q: taps q, q + F, ... (the
  // inputs q samples before each decimation point), unity gain.
  std::vector<double> upCoeffs;
  std::vector<double> downCoeffs;
};

struct ConverterDesign {
  int factor = 1;
  // The chain's filter delay in samples at the lower rate (whole).
  int delayLowRate = 0;
  // From the lower rate up.
  std::vector<ConverterStageDesign> stages;
};

// Designs the filters (allocates, runs FFTs: never on the audio thread).
std::shared_ptr<const ConverterDesign> DesignConverter(int factor, double transBandPercent, double attenuationDb,
                                                       EResamplerPhase phase);

// The same design, made once per process and shared: the first call for a
// setting designs it, every later one (from any thread) returns the same object.
std::shared_ptr<const ConverterDesign> SharedConverterDesign(int factor, double transBandPercent,
                                                             double attenuationDb, EResamplerPhase phase);

}  // namespace quillmere
