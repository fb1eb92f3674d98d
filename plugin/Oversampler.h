// HiRes oversampling: per channel, one converter up to factor x the host rate and
// one back down, the buffers around them and the latency the pair adds.
//
// Use per host block and channel c:
//   int n = Upsample(c, hostIn, nFrames, highRateBuffer);   // n samples at factor x fs
//   ... process n samples in place ...
//   Downsample(c, highRateBuffer, n, hostOut, nFrames);     // exactly nFrames samples
// After a build (or Clear()) the stream comes back delayed by GetLatency() host
// samples; the first block starts with that many zeros.
//
// The filter designs are shared by all oversamplers in the process. A build
// may also prepare a standby quality, so that the audio thread can later
// switch to it (SelectQuality) without allocating.
#pragma once

#include "plugin/dsp/PolyphaseResampler.h"

#include <memory>
#include <vector>

namespace quillmere {

struct OversamplerQuality {
  double transBandPercent;
  double attenuationDb;
  EResamplerPhase phase;
};

// Quality 0..5 (real time uses 2, offline rendering 3); any other index is 2.
OversamplerQuality GetOversamplerQuality(int quality) noexcept;

template <int NumChannels>
class Oversampler {
 public:
  Oversampler(int factor, int quality, int maxBlockFrames, double sampleRate);

  // (Re)creates the converters and sizes the buffers from the current settings.
  // Allocates: call from the main thread (activation) only.
  void BuildResamplers();

  // Back to the state right after a build: converters and queues cleared, the
  // initial shortfall restored. Audio thread; no allocation.
  void Clear() noexcept;

  // Runs `quality` from now on when it is the built quality or the standby one
  // prepared by the last build, and clears; false (nothing changed) otherwise.
  // Audio thread; no allocation.
  bool SelectQuality(int quality) noexcept;

  // Each setter only stores; BuildResamplers() applies them.
  void SetQuality(int quality) noexcept { quality_ = quality; }
  // A second quality the next build prepares for SelectQuality (-1: none).
  void SetStandbyQuality(int quality) noexcept { standbyQuality_ = quality; }
  // Whether the next build makes only the up converters (a signal that is
  // only analysed at the high rate never comes back down).
  void SetUpOnly(bool upOnly) noexcept { upOnly_ = upOnly; }
  void SetMaxBlock(int maxBlockFrames) noexcept { maxBlock_ = maxBlockFrames; }
  void SetSampleRate(double sampleRate) noexcept { sampleRate_ = sampleRate; }

  int GetFactor() const noexcept { return factor_; }
  int GetQuality() const noexcept { return quality_; }
  int GetMaxBlock() const noexcept { return maxBlock_; }
  double GetSampleRate() const noexcept { return sampleRate_; }
  // Host-rate samples added by one up and one down conversion (rounded).
  int GetLatency() const noexcept { return latency_; }

  PolyphaseResampler* GetUpConverter(int channel) const noexcept;
  PolyphaseResampler* GetDownConverter(int channel) const noexcept;

  // Converts nFrames (at most the maximum block) host samples of `input` up and
  // copies the result to `output`, which holds factor x nFrames samples. Returns
  // the count written (fewer while the converter fills up after a build, 0 when
  // the channel has no converter). Audio thread; no allocation.
  int Upsample(int channel, const double* input, int nFrames, double* output) noexcept;

  // Converts `count` high-rate samples down and writes exactly nFrames host
  // samples to `output`: converter output that does not fit is kept for the next
  // block, a shortfall is filled with zeros. Audio thread; no allocation.
  void Downsample(int channel, const double* input, int count, double* output, int nFrames) noexcept;

  // Upsample() and Downsample() for channels 0 .. nChannels - 1 (inputs[c] to
  // outputs[c]) at once: the channels' converters share each filter pass, so
  // this costs less than a call per channel and gives the same samples.
  int UpsampleChannels(const double* const* inputs, int nChannels, int nFrames, double* const* outputs) noexcept;
  void DownsampleChannels(const double* const* inputs, int nChannels, int count, double* const* outputs,
                          int nFrames) noexcept;

 private:
  void UpdateLatency() noexcept;
  // Queues `produced` converted samples of the channel and writes the block's
  // nFrames from the front of the queue.
  void DeliverDownsampled(int channel, const double* converted, int produced, double* output, int nFrames) noexcept;

  int factor_;
  int quality_;
  int standbyQuality_ = -1;
  bool upOnly_ = false;
  // Qualities of the designs the converters were built with, in their order.
  std::vector<int> builtQualities_;
  double sampleRate_;
  int maxBlock_;
  int latency_ = 0;
  std::unique_ptr<PolyphaseResampler> upConverters_[NumChannels];
  std::unique_ptr<PolyphaseResampler> downConverters_[NumChannels];
  std::vector<double> outputBuffers_[NumChannels];
  // Down-converted samples waiting for the next block; right after a build it
  // holds the zeros that stand for the converters' initial shortfall, so the
  // output stream is a continuous, delayed copy of the input.
  std::vector<double> leftoverBuffers_[NumChannels];
  int pendingCounts_[NumChannels] = {};
};

extern template class Oversampler<2>;

}  // namespace quillmere
