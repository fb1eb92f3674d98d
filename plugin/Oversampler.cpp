// Oversampler: converter construction, latency, and the block-exact down path.
#include "plugin/Oversampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmere {

OversamplerQuality GetOversamplerQuality(int quality) noexcept {
  // Transition band in percent, stop-band attenuation in dB, phase response.
  static constexpr OversamplerQuality kTable[] = {
      {20.0, 80.0, EResamplerPhase::kMinimum},  {15.0, 96.0, EResamplerPhase::kMinimum},
      {10.0, 120.0, EResamplerPhase::kMinimum}, {5.0, 150.0, EResamplerPhase::kMinimum},
      {2.0, 180.0, EResamplerPhase::kMinimum},  {2.0, 180.0, EResamplerPhase::kLinear},
  };
  // Indices 0 to 4 narrow the transition band and raise the stop-band attenuation step by step,
  // all with minimum phase; index 5 has the same figures as 4 but linear phase.
  if (quality < 0 || quality > 5) quality = 2;
  return kTable[quality];
}

template <int NumChannels>
Oversampler<NumChannels>::Oversampler(int factor, int quality, int maxBlockFrames, double sampleRate)
    : factor_(factor), quality_(quality), sampleRate_(sampleRate), maxBlock_(maxBlockFrames) {}

template <int NumChannels>
void Oversampler<NumChannels>::BuildResamplers() {
  // A zero or negative maximum block still gets converters and buffers with room for one frame.
  const int maxBlock = std::max(maxBlock_, 1);
  // The active quality comes first, at design index 0; a standby is added only when it is set and
  // differs. Quality 2 with standby 3 gives {2, 3}; standby 2 gives just {2}. SelectQuality looks
  // a quality up in this list and uses its position as the design index.
  builtQualities_ = {quality_};
  if (standbyQuality_ >= 0 && standbyQuality_ != quality_) builtQualities_.push_back(standbyQuality_);
  std::vector<std::shared_ptr<const ConverterDesign>> designs;
  for (const int quality : builtQualities_) {
    const OversamplerQuality settings = GetOversamplerQuality(quality);
    designs.push_back(
        SharedConverterDesign(factor_, settings.transBandPercent, settings.attenuationDb, settings.phase));
  }
  // The largest 2 x delayLowRate + 1 over all built designs sizes the queue, so the zeros Clear
  // seeds fit whichever design SelectQuality picks later, without reallocating on the audio
  // thread.
  int maxLatency = 0;
  for (const auto& design : designs) maxLatency = std::max(maxLatency, 2 * design->delayLowRate + 1);
  for (int c = 0; c < NumChannels; ++c) {
    upConverters_[c] = std::make_unique<PolyphaseResampler>(designs, true, maxBlock);
    // An up-only channel has no down converter and empty buffers; Downsample then writes zeros,
    // and UpdateLatency reports 0.
    if (upOnly_) {
      downConverters_[c].reset();
      outputBuffers_[c] = {};
      leftoverBuffers_[c] = {};
      continue;
    }
    // One maximum host block upsampled gives factor x maxBlock high-rate samples, which is what
    // this converter must accept in one call.
    downConverters_[c] = std::make_unique<PolyphaseResampler>(designs, false, maxBlock * factor_);
    outputBuffers_[c].assign(static_cast<size_t>(maxBlock), 0.0);
    // Room for the initial zeros plus one full block's worth of converter output.
    const int maxOut = downConverters_[c]->getMaxOutLen(maxBlock * factor_);
    leftoverBuffers_[c].assign(static_cast<size_t>(maxLatency + maxOut + maxBlock), 0.0);
  }
  // The order matters: Clear seeds each queue with latency_ zeros, so the latency must be computed
  // first.
  UpdateLatency();
  Clear();
}

template <int NumChannels>
void Oversampler<NumChannels>::UpdateLatency() noexcept {
  latency_ = 0;
  // With either converter missing, as in an up-only build, no latency is reported.
  if (upConverters_[0] && downConverters_[0]) {
    const double upLatency = upConverters_[0]->getInLenBeforeOutPos(0) + upConverters_[0]->getLatencyFrac();
    const double downLatency =
        downConverters_[0]->getInLenBeforeOutPos(0) + downConverters_[0]->getLatencyFrac();
    // The up converter's delay is counted in host samples and the down converter's in high-rate
    // samples, hence the division. For example, up 10.4 and down 33.6 at factor 4 give 10.4 + 8.4
    // = 18.8, which rounds to 19.
    latency_ = static_cast<int>(std::lround(upLatency + downLatency / factor_));
  }
}

template <int NumChannels>
void Oversampler<NumChannels>::Clear() noexcept {
  for (int c = 0; c < NumChannels; ++c) {
    if (upConverters_[c]) upConverters_[c]->clear();
    if (downConverters_[c]) downConverters_[c]->clear();
    std::fill(leftoverBuffers_[c].begin(), leftoverBuffers_[c].end(), 0.0);
    // The converters withhold `latency_` samples in total; starting the queue with
    // that many zeros puts the shortfall at the start of the stream instead of
    // opening a gap inside it.
    pendingCounts_[c] = upConverters_[c] ? std::min(latency_, static_cast<int>(leftoverBuffers_[c].size())) : 0;
  }
}

template <int NumChannels>
bool Oversampler<NumChannels>::SelectQuality(int quality) noexcept {
  const auto found = std::find(builtQualities_.begin(), builtQualities_.end(), quality);
  // A quality that was not built changes nothing. The caller can still Clear, as ResetOversampling
  // does.
  if (found == builtQualities_.end()) return false;
  const size_t index = static_cast<size_t>(found - builtQualities_.begin());
  for (int c = 0; c < NumChannels; ++c) {
    if (upConverters_[c]) upConverters_[c]->selectDesign(index);
    if (downConverters_[c]) downConverters_[c]->selectDesign(index);
  }
  // The designs may differ in delay, so the latency is taken again and the queues are reseeded.
  // Samples still queued from the previous design are discarded.
  quality_ = quality;
  UpdateLatency();
  Clear();
  return true;
}

template <int NumChannels>
PolyphaseResampler* Oversampler<NumChannels>::GetUpConverter(int channel) const noexcept {
  // An out-of-range channel yields null, which Upsample treats as having no converter.
  return channel >= 0 && channel < NumChannels ? upConverters_[channel].get() : nullptr;
}

template <int NumChannels>
PolyphaseResampler* Oversampler<NumChannels>::GetDownConverter(int channel) const noexcept {
  return channel >= 0 && channel < NumChannels ? downConverters_[channel].get() : nullptr;
}

template <int NumChannels>
int Oversampler<NumChannels>::Upsample(int channel, const double* input, int nFrames,
                                       double* output) noexcept {
  PolyphaseResampler* up = GetUpConverter(channel);
  if (!up || nFrames <= 0) return 0;
  // Frames beyond the converter's maximum input are ignored. The return value counts only what was
  // converted, which may be less than factor x nFrames while the converter fills.
  nFrames = std::min(nFrames, up->getMaxInLen());
  // The converter takes its input in before it writes any output, so callers
  // may upsample in place.
  double* converted = nullptr;
  const int count = up->process(input, nFrames, converted);
  std::copy(converted, converted + count, output);
  return count;
}

template <int NumChannels>
int Oversampler<NumChannels>::UpsampleChannels(const double* const* inputs, int nChannels, int nFrames,
                                               double* const* outputs) noexcept {
  // Channels beyond NumChannels are ignored, and only channel 0 is checked for a converter.
  nChannels = std::min(nChannels, NumChannels);
  if (nChannels <= 0 || !upConverters_[0] || nFrames <= 0) return 0;
  nFrames = std::min(nFrames, upConverters_[0]->getMaxInLen());
  PolyphaseResampler* converters[NumChannels];
  double* converted[NumChannels];
  for (int c = 0; c < nChannels; ++c) converters[c] = upConverters_[c].get();
  int count = 0;
  // Channels go through in groups of at most kMaxGroup. Every group gets the same frame count, and
  // the count kept is the last group's.
  for (int first = 0; first < nChannels; first += ResamplerStage::kMaxGroup) {
    const int group = std::min(ResamplerStage::kMaxGroup, nChannels - first);
    count = PolyphaseResampler::processGroup(converters + first, group, inputs + first, nFrames, converted + first);
  }
  for (int c = 0; c < nChannels; ++c) std::copy(converted[c], converted[c] + count, outputs[c]);
  return count;
}

template <int NumChannels>
void Oversampler<NumChannels>::Downsample(int channel, const double* input, int count, double* output,
                                          int nFrames) noexcept {
  // For an empty block the output is left untouched.
  if (nFrames <= 0) return;
  PolyphaseResampler* down = GetDownConverter(channel);
  // Without a down converter the block is silent and the channel's queue is left as it is.
  if (!down) {
    std::fill(output, output + nFrames, 0.0);
    return;
  }
  // Every processed sample goes through the converter, even when the queue alone
  // could fill the block; dropping them would cut the stream.
  double* converted = nullptr;
  // With no high-rate input, the block is taken from the queue alone.
  const int produced = count > 0 ? down->process(input, count, converted) : 0;
  DeliverDownsampled(channel, converted, produced, output, nFrames);
}

template <int NumChannels>
void Oversampler<NumChannels>::DownsampleChannels(const double* const* inputs, int nChannels, int count,
                                                  double* const* outputs, int nFrames) noexcept {
  nChannels = std::min(nChannels, NumChannels);
  if (nFrames <= 0 || nChannels <= 0) return;
  // Without down converters the per-channel path writes zeros.
  if (!downConverters_[0]) {
    for (int c = 0; c < nChannels; ++c) Downsample(c, inputs[c], count, outputs[c], nFrames);
    return;
  }
  PolyphaseResampler* converters[NumChannels];
  // Zero-initialised, so that when count is 0 each channel hands DeliverDownsampled a null pointer
  // with produced 0, and nothing is copied from it.
  double* converted[NumChannels] = {};
  for (int c = 0; c < nChannels; ++c) converters[c] = downConverters_[c].get();
  int produced = 0;
  if (count > 0)
    for (int first = 0; first < nChannels; first += ResamplerStage::kMaxGroup) {
      const int group = std::min(ResamplerStage::kMaxGroup, nChannels - first);
      produced = PolyphaseResampler::processGroup(converters + first, group, inputs + first, count, converted + first);
    }
  for (int c = 0; c < nChannels; ++c) DeliverDownsampled(c, converted[c], produced, outputs[c], nFrames);
}

template <int NumChannels>
void Oversampler<NumChannels>::DeliverDownsampled(int channel, const double* converted, int produced,
                                                  double* output, int nFrames) noexcept {
  std::vector<double>& leftovers = leftoverBuffers_[channel];
  int& pending = pendingCounts_[channel];
  std::vector<double>& block = outputBuffers_[channel];
  // Output is written only up to the maximum block; frames beyond it are not touched.
  nFrames = std::min(nFrames, static_cast<int>(block.size()));

  const int room = static_cast<int>(leftovers.size()) - pending;
  // Converter output that does not fit in the queue's remaining room is dropped.
  const int accepted = std::min(produced, room);
  if (accepted > 0) std::copy(converted, converted + accepted, leftovers.begin() + pending);
  pending += accepted;

  // For example, right after Clear with a latency of 19, 250 produced samples make 269 pending. A
  // 256-frame block takes 256, and the remaining 13 move to the front for the next block.
  const int taken = std::min(pending, nFrames);
  std::copy(leftovers.begin(), leftovers.begin() + taken, block.begin());
  std::fill(block.begin() + taken, block.begin() + nFrames, 0.0);
  pending -= taken;
  if (pending > 0)
    std::memmove(leftovers.data(), leftovers.data() + taken, sizeof(double) * static_cast<size_t>(pending));
  std::copy(block.begin(), block.begin() + nFrames, output);
}

// Two channels is the only instantiation, matching the extern declaration in the header.
template class Oversampler<2>;

}  // namespace quillmere
