// Transport state of the current block, as the host reports it. Musical
// positions are in quarter notes; -1 means the host did not say.
#pragma once

namespace trellis {

struct TimeInfo {
  double tempo = 120.0;  // beats per minute
  double samplePos = -1.0;
  double ppqPos = -1.0;
  double lastBar = -1.0;
  double cycleStart = -1.0;
  double cycleEnd = -1.0;
  int numerator = 4;
  int denominator = 4;
  bool transportIsRunning = false;
  bool transportLoopEnabled = false;
};

}  // namespace trellis
