// Drum and bass synthesis for the demo: simple voices, but with the loud transients
// and sustained low end that make a bus compressor's work visible.
#include "tools/render/DemoMix.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quillmere::render {

namespace {

// The constants set the pattern's length: at 120 BPM one sixteenth lasts 0.125 s, so four bars of
// sixteen steps last 8 s. kPeakDbfs is the level the finished mix is scaled to.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTempoBpm = 120.0;
constexpr int kStepsPerBar = 16;  // sixteenth notes
constexpr int kBars = 4;
constexpr double kPeakDbfs = -1.0;

// A fixed-seed generator so every demo is the same file, bit for bit.
class Noise {
public:
  // This is a linear congruential step, and uint32_t arithmetic makes it wrap modulo 2^32. The top
  // 24 bits (0 .. 2^24 - 1) divided by 2^23 span 0 .. 2, and subtracting 1 maps that to [-1, 1); a
  // state of 0 gives -1.0.
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 23) - 1.0;
  }

private:
  // One Noise is made per synthesiseDemoMix call, and snare and hat both draw from it. The output
  // depends on the order of those calls, so reordering the voices changes the file.
  uint32_t state_ = 0x5eed1234u;
};

struct StereoMix {
  std::vector<double> left, right;
  // Frames past the end of the buffer are dropped, so a voice that starts near the end is cut off.
  // At pan 0 the angle is pi/4, so both gains are about 0.707 and their squares sum to 1; at pan
  // -1 the angle is 0 and everything goes left.
  void add(std::size_t frame, double sample, double pan) {  // pan -1 left .. +1 right
    if (frame >= left.size()) return;
    const double angle = (pan + 1.0) * kPi / 4.0;  // constant-power pan law
    left[frame] += sample * std::cos(angle);
    right[frame] += sample * std::sin(angle);
  }
};

// The kick lasts 0.45 s. The phase is accumulated step by step rather than computed as
// sin(2*pi*f*t), so the falling frequency never makes the waveform jump. The pitch starts at 158
// Hz and settles toward 48 Hz.
void kick(StereoMix& mix, std::size_t start, double fs, double velocity) {
  double phase = 0.0;
  const auto length = static_cast<std::size_t>(0.45 * fs);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = double(i) / fs;
    const double frequencyHz = 48.0 + 110.0 * std::exp(-t / 0.03);  // the pitch drop gives the thump
    phase += 2.0 * kPi * frequencyHz / fs;
    const double body = std::sin(phase) * std::exp(-t / 0.16);
    const double click = std::exp(-t / 0.002) * 0.5;
    mix.add(start + i, velocity * (body + click), 0.0);
  }
}

void snare(StereoMix& mix, Noise& noise, std::size_t start, double fs, double velocity) {
  const auto length = static_cast<std::size_t>(0.3 * fs);
  double previous = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = double(i) / fs;
    const double white = noise.next();
    const double bright = white - 0.6 * previous;  // tilt the noise towards the top
    previous = white;
    const double tone = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.05);
    mix.add(start + i, velocity * (0.55 * bright * std::exp(-t / 0.07) + 0.5 * tone), -0.1);
  }
}

void hat(StereoMix& mix, Noise& noise, std::size_t start, double fs, double velocity, double decaySeconds) {
  // The hat lasts six decay time constants, where exp(-6) is about 0.0025, so the tail is cut only
  // once it is negligible. At 0.02 s and 48 kHz that is 5760 frames.
  const auto length = static_cast<std::size_t>(decaySeconds * 6.0 * fs);
  double previous = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = double(i) / fs;
    const double white = noise.next();
    const double high = white - previous;  // first difference: a crude high-pass
    previous = white;
    mix.add(start + i, velocity * 0.3 * high * std::exp(-t / decaySeconds), 0.35);
  }
}

void bassNote(StereoMix& mix, std::size_t start, std::size_t length, double fs, double frequencyHz, double velocity) {
  double phase = 0.0, lowpass = 0.0;
  // At 48 kHz this coefficient is exp(-0.055), about 0.946. A larger sample rate moves it closer
  // to 1, which keeps the cutoff at 420 Hz.
  const double cutoffCoefficient = std::exp(-2.0 * kPi * 420.0 / fs);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = double(i) / fs;
    phase += frequencyHz / fs;
    phase -= std::floor(phase);
    const double saw = 2.0 * phase - 1.0;
    lowpass = saw + (lowpass - saw) * cutoffCoefficient;  // one-pole low-pass
    const double attack = std::min(1.0, t / 0.004);
    const double release = std::min(1.0, double(length - i) / (0.01 * fs));
    mix.add(start + i, velocity * lowpass * attack * release * (0.75 + 0.25 * std::exp(-t / 0.08)), 0.0);
  }
}

}  // namespace

AudioData synthesiseDemoMix(int sampleRate) {
  const double fs = sampleRate;
  const double stepSeconds = 60.0 / kTempoBpm / 4.0;
  // Rounding the step to whole frames puts every hit on an exact frame. At 44100 Hz a step is
  // 5512.5 frames, which rounds to 5513, giving 352832 frames in total; at 48 kHz a step is 6000
  // frames and the total is 384000.
  const auto stepFrames = static_cast<std::size_t>(std::lround(stepSeconds * fs));
  const std::size_t totalFrames = stepFrames * kStepsPerBar * kBars;

  StereoMix mix{std::vector<double>(totalFrames, 0.0), std::vector<double>(totalFrames, 0.0)};
  Noise noise;

  // One bar of sixteenths; the last bar adds a snare fill.
  constexpr std::array<int, kStepsPerBar> kKick = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
  constexpr std::array<int, kStepsPerBar> kSnare = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  constexpr std::array<int, kStepsPerBar> kFill = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  // Bass: E1, E1, G1, A1 roots, one note per eighth with a rest before the snare.
  constexpr std::array<double, kBars> kRootsHz = {41.20, 41.20, 49.00, 55.00};
  constexpr std::array<int, kStepsPerBar> kBassSteps = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0};

  for (int bar = 0; bar < kBars; ++bar) {
    const auto& snares = bar == kBars - 1 ? kFill : kSnare;
    for (int step = 0; step < kStepsPerBar; ++step) {
      const std::size_t at = stepFrames * static_cast<std::size_t>(bar * kStepsPerBar + step);
      if (kKick[step]) kick(mix, at, fs, step == 0 ? 1.0 : 0.8);
      // In the fill, steps 13, 14 and 15 rise through 0.65, 0.75 and 0.85. Step 12 is not above
      // 12, so it keeps the backbeat velocity of 0.9.
      if (snares[step]) snare(mix, noise, at, fs, step > 12 ? 0.55 + 0.1 * (step - 12) : 0.9);
      // A hat plays on every eighth. The hats on quarter notes are louder, and step 14 gets a
      // longer 0.09 s decay, like an open hat.
      if (step % 2 == 0) hat(mix, noise, at, fs, step % 4 == 0 ? 0.6 : 0.4, step == 14 ? 0.09 : 0.02);
      if (kBassSteps[step]) {
        const double octave = (step == 10) ? 2.0 : 1.0;  // an octave jump keeps it moving
        // Each bass note lasts 1.75 steps (10500 frames at 48 kHz). That leaves a quarter-step gap
        // before the next eighth, so the notes are not legato.
        bassNote(mix, at, stepFrames * 2 - stepFrames / 4, fs, kRootsHz[bar] * octave, 0.45);
      }
    }
  }

  double peak = 0.0;
  for (std::size_t i = 0; i < totalFrames; ++i) peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  // The gain scales the mix peak to 10^(-1/20), about 0.891. The 1e-9 floor avoids dividing by
  // zero if the mix were silent.
  const double gain = std::pow(10.0, kPeakDbfs / 20.0) / std::max(peak, 1e-9);

  AudioData audio;
  audio.sampleRate = sampleRate;
  // The source format is recorded as 32-bit float WAV, so an output that keeps the source format
  // is written that way.
  audio.sndfileFormat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  audio.channels = {std::move(mix.left), std::move(mix.right)};
  for (auto& channel : audio.channels)
    for (double& x : channel) x *= gain;
  return audio;
}

}  // namespace quillmere::render
