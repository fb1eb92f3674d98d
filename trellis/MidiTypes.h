// Plain MIDI records that travel between the processor, the framework and the
// editor. This plug-in neither takes nor sends MIDI, but the plumbing carries them.
#pragma once

#include <cstdint>

namespace trellis {

// One short MIDI message at a sample offset within the current block.
struct IMidiMsg {
  int offset = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

// A system-exclusive message. The bytes are not owned: the record is only valid
// while the sender's buffer is.
struct ISysEx {
  int offset = 0;
  const uint8_t* data = nullptr;
  int size = 0;
};

}  // namespace trellis
