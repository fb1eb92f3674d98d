// HiRes: the detector and gain stage at four times the host rate, between a
// pair of converters per channel.
#include <algorithm>
#include <cstring>

#include "plugin/vantor.h"

using namespace quillmere;  // parameter indices

namespace {
constexpr int kOversamplingFactor = 4;
constexpr int kRealtimeQuality = 2;
constexpr int kOfflineQuality = 3;
// Host frames per pass through up conversion, detector and gain, and down
// conversion: the scratch stays small (and in the first-level cache) whatever
// the host's block size.
constexpr int kHiResChunk = 256;
}  // namespace

// Main thread (activation): builds both qualities the instance may run, so
// that a reset after a change of render mode only has to switch between them.
void vantor::SetupOversampling() {
  const double fs = GetSampleRate();
  if (fs <= 0.0) return;
  const int quality = GetRenderingOffline() ? kOfflineQuality : kRealtimeQuality;
  const int standby = quality == kRealtimeQuality ? kOfflineQuality : kRealtimeQuality;
  for (auto* oversampler : {&mOversampler, &mSidechainOversampler}) {
    if (!*oversampler)
      *oversampler = std::make_unique<quillmere::Oversampler<2>>(kOversamplingFactor, quality, kHiResChunk, fs);
    (*oversampler)->SetQuality(quality);
    (*oversampler)->SetStandbyQuality(standby);
    (*oversampler)->SetMaxBlock(kHiResChunk);
    (*oversampler)->SetUpOnly(oversampler == &mSidechainOversampler);  // detection only
    (*oversampler)->SetSampleRate(fs);
    (*oversampler)->BuildResamplers();
  }
  for (int c = 0; c < 2; ++c) {
    mUpsampled[c].assign(kOversamplingFactor * kHiResChunk, 0.0);
    mUpsampledSidechain[c].assign(kOversamplingFactor * kHiResChunk, 0.0);
  }
  mOversamplerLatency = mOversampler->GetLatency();
  UpdateCoefficients();
}

// Any thread (OnReset): the converters start over at the render mode's quality.
void vantor::ResetOversampling() {
  const int quality = GetRenderingOffline() ? kOfflineQuality : kRealtimeQuality;
  for (auto* oversampler : {&mOversampler, &mSidechainOversampler})
    if (*oversampler && !(*oversampler)->SelectQuality(quality)) (*oversampler)->Clear();
  if (mOversampler) mOversamplerLatency = mOversampler->GetLatency();
}

void vantor::CleanupOversampling() {
  mOversampler.reset();
  mSidechainOversampler.reset();
}

void vantor::ProcessOversampledBlock(double** inputs, double** outputs, int nFrames, int nChans) {
  if (!mOversampler || mOversampler->GetFactor() < 2 || !mOversampler->GetUpConverter(0)) {
    ProcessDirectBlock(inputs, outputs, nFrames, nChans);
    return;
  }
  // The converters' streams do not depend on how they are cut into calls, and
  // the detector and gain stage reads its settings once per call; only the
  // detector filter's glide takes one step per block, which the later chunks
  // skip: chunks give the same output as one pass over the block.
  constexpr int kMaxChannels = 8;
  const int nIn = std::min(kMaxChannels, MaxNChannels(trellis::ERoute::kInput));
  const int nOut = std::min(2, MainInputChannels());
  double* chunkInputs[kMaxChannels] = {};
  double* chunkOutputs[2] = {};
  for (int offset = 0; offset < nFrames; offset += kHiResChunk) {
    const int frames = std::min(kHiResChunk, nFrames - offset);
    for (int c = 0; c < nIn; ++c) chunkInputs[c] = inputs[c] ? inputs[c] + offset : nullptr;
    for (int c = 0; c < nOut; ++c) chunkOutputs[c] = outputs[c] + offset;
    mFilterStepTaken = offset > 0;
    ProcessOversampledChunk(chunkInputs, chunkOutputs, frames);
  }
  mFilterStepTaken = false;
}

void vantor::ProcessOversampledChunk(double** inputs, double** outputs, int nFrames) {
  const int n = std::min(2, MainInputChannels());
  double* upsampled[2] = {mUpsampled[0].data(), mUpsampled[1].data()};
  const int g = mOversampler->UpsampleChannels(inputs, n, nFrames, upsampled);

  // The sidechain only goes up, for detection.
  double* sidechain0 = nullptr;
  double* sidechain1 = nullptr;
  if (MaxNBuses(trellis::ERoute::kInput) > 1 && mSidechainOversampler && mSidechainOversampler->GetFactor() >= 2 &&
      mSidechainOversampler->GetUpConverter(0)) {
    const int s = SidechainFirstChannel();
    const int maxIn = MaxNChannels(trellis::ERoute::kInput);
    const bool hasA = s < maxIn && IsChannelConnected(trellis::ERoute::kInput, s);
    const bool hasB = s + 1 < maxIn && IsChannelConnected(trellis::ERoute::kInput, s + 1);
    if (hasA) sidechain0 = mUpsampledSidechain[0].data();
    if (hasB) sidechain1 = mUpsampledSidechain[1].data();
    if (hasA && hasB) {
      double* both[2] = {sidechain0, sidechain1};
      mSidechainOversampler->UpsampleChannels(inputs + s, 2, nFrames, both);
    } else if (hasA) {
      mSidechainOversampler->Upsample(0, inputs[s], nFrames, sidechain0);
    } else if (hasB) {
      mSidechainOversampler->Upsample(1, inputs[s + 1], nFrames, sidechain1);
    }
    if (!hasA) sidechain0 = sidechain1 = nullptr;  // a second channel alone is no sidechain
    if (!sidechain1) sidechain1 = sidechain0;
  }

  if (g > 0) ProcessDSPBlock(upsampled, upsampled, g, false, sidechain0, sidechain1);

  mOversampler->DownsampleChannels(upsampled, n, g, outputs, nFrames);
}
