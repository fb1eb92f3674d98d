// The audio side of a plug-in object: its channel configurations, one
// ChannelData per possible channel, the host's buffers for the current block,
// and sample rate, block size, latency, tail, bypass, offline and transport
// state. The binding feeds it once per block; the plug-in implements
// ProcessBlock and always sees arrays that cover every possible channel,
// whether or not the host connected it.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trellis/ChannelData.h"
#include "trellis/Config.h"
#include "trellis/IOConfig.h"
#include "trellis/LatencyDelay.h"
#include "trellis/MidiTypes.h"
#include "trellis/TimeInfo.h"

namespace trellis {

class IProcessor {
 public:
  // A tail of this many samples means the plug-in rings forever.
  static constexpr int kTailInfinite = INT_MAX;
  static constexpr double kDefaultSampleRate = 48000.0;
  static constexpr int kMaxBusNameLength = 32;

  explicit IProcessor(const Config& config);
  virtual ~IProcessor();

  IProcessor(const IProcessor&) = delete;
  IProcessor& operator=(const IProcessor&) = delete;

  // ---- Hooks for the plug-in ----

  // audio thread. inputs has MaxNChannels(kInput) entries and outputs
  // MaxNChannels(kOutput); unconnected inputs read silence, unconnected
  // outputs write to scratch. Inputs are read-only. nFrames never exceeds
  // GetBlockSize(). The default copies min(inputs, outputs) channels and
  // zeroes the remaining outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // audio thread. Lets the plug-in keep its state following the input while
  // bypassed.
  virtual void ProcessWhileBypassed(double** /*inputs*/, int /*nFrames*/) {}
  // audio thread
  virtual void ProcessMidiMsg(const IMidiMsg& /*msg*/) {}
  virtual void ProcessSysEx(const ISysEx& /*msg*/) {}
  // audio thread (host reset) or main thread (activation)
  virtual void OnReset() {}
  // main thread, on activation (true) and deactivation (false)
  virtual void OnActivate(bool /*active*/) {}
  // audio thread, after the last piece of a host block with frames in it
  virtual void OnHostBlockEnd(int /*nFrames*/) {}

  // ---- State (set on the main thread while not processing) ----

  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }

  int GetBlockSize() const { return mBlockSize; }
  // main thread. Allocates: sizes every scratch buffer to nFrames zeroed
  // samples. Does nothing when the size is unchanged.
  void SetBlockSize(int nFrames);
  void ZeroScratchBuffers();

  int GetLatency() const { return mLatency; }
  virtual void SetLatency(int samples);

  int GetTailSize() const { return mTailSize; }
  bool GetTailIsInfinite() const { return mTailSize == kTailInfinite; }
  virtual void SetTailSize(int samples) { mTailSize = samples; }

  bool GetBypassed() const { return mBypassed; }
  void SetBypassed(bool bypassed) { mBypassed = bypassed; }

  bool GetRenderingOffline() const { return mRenderingOffline; }
  void SetRenderingOffline(bool offline) { mRenderingOffline = offline; }

  const TimeInfo& GetTimeInfo() const { return mTimeInfo; }
  void SetTimeInfo(const TimeInfo& timeInfo) { mTimeInfo = timeInfo; }
  // 0 when the tempo is unknown or not positive.
  double GetSamplesPerBeat() const;

  int GetPluginType() const { return mPlugType; }
  bool IsInstrument() const { return mPlugType == 1; }
  bool DoesMIDIIn() const { return mDoesMidiIn; }
  bool DoesMIDIOut() const { return mDoesMidiOut; }
  bool DoesMPE() const { return mDoesMPE; }

  // ---- Channel configurations (fixed after construction) ----

  // Appends one IOConfig per space-separated configuration of text and sets
  // the four maxima over all configurations (all 0 when there are none).
  // Returns the number of configurations parsed.
  static int ParseChannelIOStr(const char* text, std::vector<IOConfig>& list, int& maxInChannels,
                               int& maxOutChannels, int& maxInBuses, int& maxOutBuses);

  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  const IOConfig* GetIOConfig(int idx) const;
  // Largest bus count on that side; configIdx gets the last configuration with it.
  int MaxNBuses(ERoute direction, int* configIdx = nullptr) const;
  // Widest this bus gets over all configurations; -1 when the first
  // configuration has a wildcard bus on that side.
  int MaxNChannelsForBus(ERoute direction, int busIdx) const;
  bool HasWildcardBus(ERoute direction) const;
  // Some configuration has nIn input and nOut output channels; a negative count matches any.
  bool LegalIO(int nIn, int nOut) const;
  // Index of the first configuration whose bus widths are exactly these
  // (a wildcard bus matches any width), or -1.
  int GetIOConfigWithChanCounts(const std::vector<int>& inputBusWidths, const std::vector<int>& outputBusWidths) const;
  // "Input"/"Main"/"Aux"/"Input %i" and "Output"/"Output %i" by bus count.
  virtual void GetBusName(ERoute direction, int busIdx, int nBuses, std::string& name) const;

  // ---- Channels ----

  // Number of ChannelData on that side: the maximum over all configurations.
  int MaxNChannels(ERoute direction) const { return static_cast<int>(Channels(direction).size()); }
  int NChannelsConnected(ERoute direction) const;
  bool IsChannelConnected(ERoute direction, int chIdx) const;
  void SetChannelLabel(ERoute direction, int chIdx, const char* label);
  // For hosts that can only offer stereo: channels beyond the first two stay unconnected.
  void LimitToStereoIO();

  // ---- Per block, audio thread, in this order; none of these allocates ----

  // Clipped to the existing channels. Disconnecting points the channel at its
  // (silent, for inputs) scratch buffer and forgets any attached host buffer;
  // connecting only sets the flag.
  void SetChannelConnections(ERoute direction, int chIdx, int n, bool connected) noexcept;
  // Connected channels of the range take the next host pointer, in order.
  void AttachBuffers(ERoute direction, int chIdx, int n, double** buffers, int nFrames) noexcept;
  // 32-bit host buffers: inputs are converted into scratch, outputs are
  // written to scratch and converted back by ProcessBuffers.
  void AttachBuffers(ERoute direction, int chIdx, int n, float** buffers, int nFrames) noexcept;
  // Runs ProcessBlock over nFrames and converts 32-bit outputs back. A block
  // longer than GetBlockSize() (host misbehaviour) is processed in chunks of
  // at most the block size, so no scratch buffer is ever overrun; before
  // SetBlockSize the block is refused and connected outputs are silenced.
  // Both forms handle whatever width each channel was attached with.
  void ProcessBuffers(double sampleType, int nFrames) noexcept;
  void ProcessBuffers(float sampleType, int nFrames) noexcept;
  // Like ProcessBuffers, but copies inputs to outputs, delayed by the latency
  // once InitLatencyDelay has built the delay line.
  void PassThroughBuffers(int nFrames) noexcept;
  // main thread. Allocates the delay line for the current channels and latency.
  void InitLatencyDelay();

  // ---- Host blocks in pieces (audio thread) ----

  // The binding may hand one host block to ProcessBlock in several pieces,
  // split where parameter events land, so each takes effect at its own
  // sample. What happens once per host block (meters, a glide's per-block
  // step) asks these instead of counting ProcessBlock calls. Without a
  // binding that marks blocks, every call ends a block.
  uint64_t HostBlockIndex() const noexcept { return mHostBlockIndex; }
  bool EndsHostBlock() const noexcept { return mEndsHostBlock; }
  void BeginHostBlock() noexcept {
    ++mHostBlockIndex;
    mEndsHostBlock = false;
  }
  // The next piece is the host block's last.
  void BeginLastPiece() noexcept { mEndsHostBlock = true; }

 protected:
  TimeInfo mTimeInfo;

 private:
  std::vector<ChannelData>& Channels(ERoute direction) { return direction == kInput ? mInChannels : mOutChannels; }
  const std::vector<ChannelData>& Channels(ERoute direction) const {
    return direction == kInput ? mInChannels : mOutChannels;
  }
  void RunChunked(int nFrames, bool passThrough) noexcept;
  void LoadChunk(int offset, int nFrames) noexcept;
  void StoreChunk(int offset, int nFrames) noexcept;
  void SilenceConnectedOutputs(int nFrames) noexcept;
  void CopyThrough(double** inputs, double** outputs, int nFrames) noexcept;

  int mPlugType = 0;
  bool mDoesMidiIn = false;
  bool mDoesMidiOut = false;
  bool mDoesMPE = false;
  int mLatency = 0;
  double mSampleRate = kDefaultSampleRate;
  int mBlockSize = 0;
  int mTailSize = 0;
  bool mBypassed = false;
  bool mRenderingOffline = false;
  std::vector<IOConfig> mIOConfigs;
  // Sized once in the constructor: each ChannelData keeps a pointer to its slot.
  std::vector<double*> mInputPointers;
  std::vector<double*> mOutputPointers;
  std::vector<ChannelData> mInChannels;
  std::vector<ChannelData> mOutChannels;
  std::unique_ptr<LatencyDelay> mLatencyDelay;
  uint64_t mHostBlockIndex = 0;
  bool mEndsHostBlock = true;
};

}  // namespace trellis
