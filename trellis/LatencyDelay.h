// A multichannel delay of a fixed number of samples: one ring per channel and
// a shared write position. Lets a pass-through stay aligned with the latency
// the plug-in reports.
#pragma once

#include <algorithm>
#include <vector>

namespace trellis {

class LatencyDelay {
 public:
  // Main thread: allocates and clears.
  void Resize(int nChannels, int delaySamples) {
    mDelaySamples = std::max(delaySamples, 0);
    mRings.assign(std::max(nChannels, 0), std::vector<double>(mDelaySamples, 0.0));
    mPosition = 0;
  }

  int NChannels() const { return static_cast<int>(mRings.size()); }
  int DelaySamples() const { return mDelaySamples; }

  // Audio thread. Input and output may be the same buffer.
  void Process(double** inputs, double** outputs, int nChannels, int nFrames) noexcept {
    const int channels = std::min(nChannels, NChannels());
    if (mDelaySamples == 0) {
      for (int c = 0; c < channels; ++c) std::copy_n(inputs[c], nFrames, outputs[c]);
      return;
    }
    for (int frame = 0; frame < nFrames; ++frame) {
      for (int c = 0; c < channels; ++c) {
        const double in = inputs[c][frame];
        outputs[c][frame] = mRings[c][mPosition];
        mRings[c][mPosition] = in;
      }
      if (++mPosition == mDelaySamples) mPosition = 0;
    }
  }

 private:
  std::vector<std::vector<double>> mRings;
  int mDelaySamples = 0;
  int mPosition = 0;
};

}  // namespace trellis
