// What one LV2 plug-in of a module is: its URI, name and CLAP port
// configuration, and the fixed port layout both the module and the Turtle
// generator derive from it. A module may offer several (a stereo and a mono
// plug-in from the same instance class), because LV2 ports cannot change.
#pragma once

#include <cstdint>

namespace trellis::lv2 {

struct Edition {
  const char* uri;
  const char* name;
  // The CLAP audio-ports configuration the instance is switched to.
  uint32_t clapConfigId;
  // Channels of the main input, the main output and the sidechain input.
  int channels;
  // Control outputs carrying the editor's meters: per meter, one per channel.
  int meters;
};

// Port indices of an edition with nParams parameters. Parameters first (port
// index = parameter index), then latency, free-wheeling, the meter outputs,
// and the audio ports: main in, main out, sidechain in.
struct PortLayout {
  int nParams;
  int channels;
  int meters;

  constexpr int Latency() const { return nParams; }
  constexpr int FreeWheel() const { return nParams + 1; }
  constexpr int FirstMeter() const { return nParams + 2; }
  constexpr int MeterCount() const { return meters * channels; }
  constexpr int FirstAudioIn() const { return FirstMeter() + MeterCount(); }
  constexpr int FirstAudioOut() const { return FirstAudioIn() + channels; }
  constexpr int FirstSidechain() const { return FirstAudioOut() + channels; }
  constexpr int Count() const { return FirstSidechain() + channels; }
};

constexpr PortLayout LayoutOf(const Edition& e, int nParams) { return {nParams, e.channels, e.meters}; }

// Defined once by the plug-in: its editions, the URI of the state property
// that carries the instance's state chunk, and that of the property a preset
// carries instead: one setting, which loads into the live A/B compare slot
// and leaves the other alone.
extern const Edition kEditions[];
extern const int kEditionCount;
extern const char* const kStateKeyUri;
extern const char* const kPresetStateKeyUri;

}  // namespace trellis::lv2
