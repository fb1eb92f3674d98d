// The same program rendered through Vantor.clap (the shared reference
// render), with the parameter events an LV2 port change stands for: what the
// LV2 edition's output must equal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {

// A control port set to a value before a block.
struct PortChange {
  int block;
  uint32_t port;
  float value;
};

struct Render {
  const char* uri = kStereoUri;
  bool sidechain = false;
  bool freeWheel = false;
  std::vector<uint32_t> partition = {256};  // block lengths, repeated
  std::vector<PortChange> changes;
  size_t frames = 24000;
};

// Output channels, each `frames` long.
using Channels = std::vector<std::vector<float>>;

Channels RenderLv2(const Render& r, float* latencyOut = nullptr);
Channels RenderClap(const Render& r, uint32_t* latencyAfterRestart = nullptr);

// The value a CLAP host sends for an LV2 port value: continuous parameters
// normalised over their range, switches rounded to their steps.
double ClapValueOf(uint32_t port, float value);

uint32_t MaxBlock(const Render& r);

}  // namespace lv2Test
