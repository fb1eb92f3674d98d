// Test signals and measurements for the converter tests: sines, tone amplitude
// and phase by correlation over whole periods, and the strongest spectral
// component away from a tone (Kaiser-windowed FFT).
#pragma once

#include <vector>

namespace dsptest {

// amplitude * sin(2 pi cyclesPerSample n + phase), n = 0 .. length-1.
std::vector<double> Sine(int length, double cyclesPerSample, double amplitude = 1.0,
                         double phase = 0.0);

struct ToneFit {
  double amplitude;
  double phase;  // radians, of a sine: x[n] ~ amplitude * sin(w (n + start) + phase)
};

// Amplitude and phase of the tone at cyclesPerSample in x[start .. start+length).
// Exact when the window holds a whole number of periods.
ToneFit FitTone(const std::vector<double>& x, int start, int length, double cyclesPerSample);

// Delay in samples of `output` against `input` at one frequency, both fitted over
// the same window; the result lies within half a period of expectedDelay.
double MeasureDelay(const std::vector<double>& input, const std::vector<double>& output,
                    int start, int length, double cyclesPerSample, double expectedDelay);

// Level in dB, relative to the tone, of the strongest component of
// x[start .. start+fftSize) outside the tone's main lobe. fftSize is a power of two.
double WorstSpuriousDb(const std::vector<double>& x, int start, int fftSize, double cyclesPerSample);

// 20 log10(a / b).
double RatioDb(double a, double b);

}  // namespace dsptest
