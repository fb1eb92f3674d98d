// Runs a whole file through an activated PluginSession block by block, with the
// plug-in's latency compensated: the input is followed by `latency` samples of
// silence and the first `latency` output samples are dropped, so the output lines
// up sample for sample with the input and has the same length.
#pragma once

#include "tools/render/AudioFile.h"
#include "tools/render/PluginSession.h"

#include <cstdint>
#include <functional>

namespace quillmere::render {

// progress receives the fraction done (0..1) after each block.
AudioData renderThroughPlugin(PluginSession& session, const AudioData& input, const AudioData* sidechain,
                              uint32_t blockFrames, const std::function<void(double)>& progress = {});

}  // namespace quillmere::render
