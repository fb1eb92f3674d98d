// What the VST3 module publishes about the plug-in beyond its CLAP identity:
// the class id hosts key projects and presets on, the sub-categories, the
// contact address, the channel layouts of the main buses, each with the
// CLAP audio-ports configuration the instance is switched to, and the groups
// of the factory presets.
#pragma once

#include <cstdint>

#include "trellis/vst3/abi/Types.h"

namespace trellis::vst3 {

struct BusLayout {
  SpeakerArrangement arrangement;
  int channels;
  // The CLAP configuration with this many main channels and a sidechain of
  // as many.
  uint32_t clapConfigId;
};

struct Vst3Identity {
  // Chosen once, never changed: saved projects name the plug-in by it.
  Tuid processorClassId;
  const char* subCategories;
  const char* email;
  // The first layout is the default.
  const BusLayout* layouts;
  int layoutCount;
  // The group factory preset `program` belongs to, as the plug-in's own
  // preset menu groups them (null: no groups).
  const char* (*programGroup)(int program);
};

// Defined once by the plug-in.
extern const Vst3Identity kVst3Identity;

}  // namespace trellis::vst3
