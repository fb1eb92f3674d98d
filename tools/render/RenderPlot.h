// A PNG picture of a render: input and output waveform envelopes over time (input
// muted, output on top) and below them the measured gain change in dB.
#pragma once

#include "tools/render/AudioFile.h"
#include "tools/render/LevelStats.h"

#include <string>

namespace quillmere::render {

class AtomicFile;

struct PlotText {
  std::string title;     // e.g. "Vantor  ·  drums.wav"
  std::string subtitle;  // the settings
};

// Draws with cairo and writes the PNG through `file` (committed on success). Throws RenderError.
void writeRenderPlot(AtomicFile& file, const AudioData& input, const AudioData& output, const GainChange& gain,
                     const PlotText& text);

}  // namespace quillmere::render
