// The built-in demo material: four bars of drums (kick, snare, hats) and a bass line
// at 120 BPM, synthesised deterministically (fixed noise seed), stereo.
#pragma once

#include "tools/render/AudioFile.h"

namespace quillmere::render {

// About 8 s at `sampleRate`, peaking at -1 dBFS, as 32-bit float WAV.
AudioData synthesiseDemoMix(int sampleRate = 48000);

}  // namespace quillmere::render
