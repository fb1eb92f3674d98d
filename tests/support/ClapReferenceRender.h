// A program rendered through Vantor.clap and the project's own CLAP host,
// block by block, with parameter events at their frames: the sound another
// edition's door must give for the same program and the same changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trellis/clap/abi/clap.h"

namespace clapReference {

// A CLAP parameter value at an absolute frame of the render.
struct Event {
  size_t frame;
  clap_id param;
  double value;
};

enum class Offline {
  kNo,
  kFromActivation,  // the render mode set before activating
  kAfterActivation  // switched after activating, then reset (a host's free-wheel)
};

struct Render {
  std::vector<std::vector<float>> input;      // one per channel: 1 (mono) or 2
  std::vector<std::vector<float>> sidechain;  // empty: no sidechain port
  Offline offline = Offline::kNo;
  bool doublePrecision = false;
  std::vector<uint32_t> partition = {256};  // block lengths, repeated
  std::vector<Event> events;                // in frame order
};

struct Output {
  std::vector<std::vector<double>> channels;  // as long as the input
  uint32_t latency = 0;                       // when the render ends
  uint32_t latencyAfterRestart = 0;           // once the host restarted it
};

Output RenderClap(const Render& r);

}  // namespace clapReference
