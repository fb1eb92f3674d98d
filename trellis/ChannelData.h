// Per-channel state of the processor frame: whether the host connected the
// channel in this block, where its samples are, and a scratch buffer that
// stands in for it when it is unconnected or when the host's samples are
// 32-bit and need converting.
#pragma once

#include <string>
#include <vector>

namespace trellis {

struct ChannelData {
  explicit ChannelData(double** slotInPointerArray) : slot(slotInPointerArray) {}

  bool connected = false;
  double** slot;                  // this channel's entry in the array handed to ProcessBlock
  double* hostBuffer64 = nullptr; // attached 64-bit host samples for this block
  float* hostBuffer32 = nullptr;  // attached 32-bit host samples for this block
  std::vector<double> scratch;    // block-size samples
  bool scratchHoldsSignal = false; // an input conversion wrote it; zero before reuse as silence
  std::string label;
};

}  // namespace trellis
