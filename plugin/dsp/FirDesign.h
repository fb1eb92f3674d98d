// Low-pass FIR design for the sample-rate converter: a Kaiser-windowed sinc whose
// length and window follow from the transition width and the stop-band
// attenuation, and its minimum-phase counterpart derived by the cepstral method.
// Construction-time code only: it allocates and runs FFTs.
#pragma once

#include <vector>

namespace quillmere::fir {

// Kaiser's empirical window parameter for a stop-band attenuation in dB.
double KaiserBeta(double attenuationDb);

// Linear-phase low-pass. Edges are in cycles per sample (0 .. 0.5) at the rate the
// filter runs at; the taps sum to dcGain. The length is 2 * delayMultiple * m + 1,
// so the group delay (length - 1) / 2 is a whole multiple of delayMultiple.
std::vector<double> DesignKaiserLowpass(double passbandEdge, double stopbandEdge,
                                        double attenuationDb, double dcGain,
                                        int delayMultiple);

// Minimum-phase filter with the same magnitude response as `linear`. With
// alignMultiple > 0 it is then delayed by the least amount (under alignMultiple
// samples) that brings its group delay at DC to alignOffset plus a whole
// multiple of alignMultiple; the result then has linear.size() + alignMultiple
// taps, else linear.size(). attenuationDb sets the floor under the spectral
// nulls, whose logarithm would otherwise be unbounded.
std::vector<double> ToMinimumPhase(const std::vector<double>& linear, double attenuationDb,
                                   int alignMultiple, double alignOffset = 0.0);

// Group delay at DC in samples: sum(n * h[n]) / sum(h[n]).
double DcGroupDelay(const std::vector<double>& taps);

}  // namespace quillmere::fir
