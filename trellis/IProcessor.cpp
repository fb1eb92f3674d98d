// The processor frame: configuration parsing, channel bookkeeping and the
// per-block route from the host's buffers to ProcessBlock and back.
#include "trellis/IProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace trellis {

namespace {

// atoi semantics on purpose: "2x" reads as 2 and text that is no number as 0.
int ParseBusWidth(std::string_view text) {
  // A lone "*" marks a bus whose width is not fixed.
  if (text == "*") return kWildcardBusChannels;
  const std::string copy(text);
  // std::atoi needs a terminated C string and a string_view slice has no terminator, so the slice
  // is copied first.
  return std::atoi(copy.c_str());
}

// Splits one side of a configuration at each '.' and adds one bus per piece, in order. Pieces that
// read as 0 (empty, "0" or no number) add nothing, so "2..1" gives buses of 2 and 1. A trailing
// dot ends the loop because the remainder is then empty.
void ParseSide(std::string_view side, ERoute direction, IOConfig& config) {
  while (!side.empty()) {
    const std::size_t dot = side.find('.');
    const int width = ParseBusWidth(side.substr(0, dot));
    if (width != 0) config.AddBusInfo(direction, width);
    if (dot == std::string_view::npos) break;
    side.remove_prefix(dot + 1);
  }
}

// The [first, first + n) range clipped to [0, size).
struct ChannelRange {
  int begin;
  int end;
};

// The sum is formed in long long so that a huge n cannot overflow int. end is clamped to at least
// begin, so a negative n yields an empty range. Example: first = -3, n = 5, size = 8 gives [0, 2);
// first = 2, n = 10, size = 4 gives [2, 4).
ChannelRange Clip(int first, int n, int size) {
  const long long begin = std::clamp<long long>(first, 0, size);
  const long long end = std::clamp<long long>(static_cast<long long>(first) + n, begin, size);
  return {static_cast<int>(begin), static_cast<int>(end)};
}

// The host's 32-bit samples to and from the 64-bit buffers the processing
// reads and writes, every frame of every channel: built for AVX2 as well
// (four conversions per instruction rather than two) and chosen when the
// module loads. A plain check at load rather than an ifunc: a sanitizer's
// runtime is not ready yet when ifuncs are resolved.
template <typename From, typename To>
[[gnu::always_inline]] inline void ConvertSamples(const From* in, int n, To* out) noexcept {
  // A non-positive n converts nothing.
  for (int i = 0; i < n; ++i) out[i] = static_cast<To>(in[i]);
}

void WidenSamplesBaseline(const float* in, int n, double* out) noexcept { ConvertSamples(in, n, out); }
void NarrowSamplesBaseline(const double* in, int n, float* out) noexcept { ConvertSamples(in, n, out); }
#if defined(__x86_64__)
[[gnu::target("avx2")]] void WidenSamplesAvx2(const float* in, int n, double* out) noexcept {
  ConvertSamples(in, n, out);
}
[[gnu::target("avx2")]] void NarrowSamplesAvx2(const double* in, int n, float* out) noexcept {
  ConvertSamples(in, n, out);
}
#endif

struct SampleConverters {
  void (*widen)(const float* in, int n, double* out) noexcept;
  void (*narrow)(const double* in, int n, float* out) noexcept;
};

SampleConverters ChooseSampleConverters() noexcept {
#if defined(__x86_64__)
  __builtin_cpu_init();  // needed before __builtin_cpu_supports in a static initialiser
  if (__builtin_cpu_supports("avx2")) return {&WidenSamplesAvx2, &NarrowSamplesAvx2};
#endif
  return {&WidenSamplesBaseline, &NarrowSamplesBaseline};
}

// Runs once, during static initialisation; every later WidenSamples and NarrowSamples call goes
// through these two pointers.
const SampleConverters kSampleConverters = ChooseSampleConverters();

void WidenSamples(const float* in, int n, double* out) noexcept { kSampleConverters.widen(in, n, out); }
void NarrowSamples(const double* in, int n, float* out) noexcept { kSampleConverters.narrow(in, n, out); }

}  // namespace

IProcessor::IProcessor(const Config& config)
    : mPlugType(config.plugType),
      mDoesMidiIn(config.plugDoesMidiIn),
      mDoesMidiOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE),
      mLatency(config.latency) {
  int maxInChannels = 0, maxOutChannels = 0, maxInBuses = 0, maxOutBuses = 0;
  // Fills mIOConfigs, and its maxima size every per-channel array below.
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, maxInChannels, maxOutChannels, maxInBuses, maxOutBuses);

  // All slots start null. SetBlockSize or AttachBuffers later points them at scratch or host
  // memory.
  mInputPointers.assign(maxInChannels, nullptr);
  mOutputPointers.assign(maxOutChannels, nullptr);
  mInChannels.reserve(maxInChannels);
  mOutChannels.reserve(maxOutChannels);
  // Each ChannelData keeps the address of its own slot, so the two pointer vectors must never be
  // resized or reassigned after this. The reserve calls only spare the channel vectors from
  // reallocating.
  for (double*& slot : mInputPointers) mInChannels.emplace_back(&slot);
  for (double*& slot : mOutputPointers) mOutChannels.emplace_back(&slot);
}

IProcessor::~IProcessor() = default;

int IProcessor::ParseChannelIOStr(const char* text, std::vector<IOConfig>& list, int& maxInChannels,
                                  int& maxOutChannels, int& maxInBuses, int& maxOutBuses) {
  // The maxima are reset before the null check, so a null text still reports zeros. list is
  // appended to, never cleared.
  maxInChannels = maxOutChannels = maxInBuses = maxOutBuses = 0;
  if (!text) return 0;

  // A private copy: the caller's text is never touched.
  const std::string copy(text);
  std::string_view rest(copy);
  int nConfigs = 0;
  // Runs of spaces between configurations are skipped, and trailing spaces end the loop. Example:
  // " 1-1  2-2 " yields the tokens "1-1" and "2-2".
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    // find returns npos for the last token, so min turns that into the rest of the string.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);

    // Without a "-" the whole token is the input side; the plug-in's own
    // string is a constant, so this only guards against typos.
    const std::size_t dash = token.find('-');
    IOConfig config;
    // With no dash, substr(0, npos) passes the whole token.
    ParseSide(token.substr(0, dash), kInput, config);
    if (dash != std::string_view::npos) ParseSide(token.substr(dash + 1), kOutput, config);

    // Each maximum is taken on its own, so the widest input and the widest output may come from
    // different configurations.
    maxInChannels = std::max(maxInChannels, config.GetTotalNChannels(kInput));
    maxOutChannels = std::max(maxOutChannels, config.GetTotalNChannels(kOutput));
    maxInBuses = std::max(maxInBuses, config.NBuses(kInput));
    maxOutBuses = std::max(maxOutBuses, config.NBuses(kOutput));
    list.push_back(std::move(config));
    ++nConfigs;
  }
  return nConfigs;
}

const IOConfig* IProcessor::GetIOConfig(int idx) const {
  // Out-of-range indices, negative ones included, give nullptr rather than throwing.
  return idx >= 0 && idx < NIOConfigs() ? &mIOConfigs[idx] : nullptr;
}

int IProcessor::MaxNBuses(ERoute direction, int* configIdx) const {
  int maxBuses = 0;
  int lastIdx = -1;
  for (int i = 0; i < NIOConfigs(); ++i) {
    const int nBuses = mIOConfigs[i].NBuses(direction);
    // The first configuration is always taken. The >= then moves the index to later ties: bus
    // counts 1, 2, 2 return 2 with index 2. With no configurations the result is 0 and configIdx
    // gets -1.
    if (lastIdx < 0 || nBuses >= maxBuses) {
      maxBuses = nBuses;
      lastIdx = i;
    }
  }
  if (configIdx) *configIdx = lastIdx;
  return maxBuses;
}

int IProcessor::MaxNChannelsForBus(ERoute direction, int busIdx) const {
  // The wildcard test comes first, so a wildcard in the first configuration returns -1 even when
  // other configurations have fixed widths.
  if (HasWildcardBus(direction)) return -1;
  int maxChannels = 0;
  for (const IOConfig& config : mIOConfigs) maxChannels = std::max(maxChannels, config.NChansOnBus(direction, busIdx));
  return maxChannels;
}

bool IProcessor::HasWildcardBus(ERoute direction) const {
  // The first configuration decides: wildcard plug-ins declare it there.
  return !mIOConfigs.empty() && mIOConfigs.front().ContainsWildcard(direction);
}

bool IProcessor::LegalIO(int nIn, int nOut) const {
  // With no configurations nothing matches, so every pair is illegal. A call with (-1, 2) checks
  // only the output total.
  return std::any_of(mIOConfigs.begin(), mIOConfigs.end(), [&](const IOConfig& config) {
    return (nIn < 0 || config.GetTotalNChannels(kInput) == nIn) &&
           (nOut < 0 || config.GetTotalNChannels(kOutput) == nOut);
  });
}

int IProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBusWidths,
                                          const std::vector<int>& outputBusWidths) const {
  auto matches = [](const std::vector<BusInfo>& buses, const std::vector<int>& widths) {
    if (buses.size() != widths.size()) return false;
    for (std::size_t i = 0; i < buses.size(); ++i) {
      // A wildcard bus accepts any width of at least 1, and a fixed bus needs an exact match. Bus
      // widths {wildcard, 2} match {6, 2} but not {0, 2} or {6}.
      if (buses[i].nChannels == kWildcardBusChannels ? widths[i] < 1 : buses[i].nChannels != widths[i]) return false;
    }
    return true;
  };
  for (int i = 0; i < NIOConfigs(); ++i) {
    if (matches(mIOConfigs[i].inputBuses, inputBusWidths) && matches(mIOConfigs[i].outputBuses, outputBusWidths))
      return i;
  }
  return -1;
}

void IProcessor::GetBusName(ERoute direction, int busIdx, int nBuses, std::string& name) const {
  // snprintf truncates anything longer than kMaxBusNameLength characters.
  char text[kMaxBusNameLength + 1];
  if (direction == kInput) {
    // With two input buses, index 0 is "Main" and every other index is "Aux". Three or more buses
    // use zero-based numbers ("Input 0", "Input 1", ...). A count of 0 also takes the numbered
    // form.
    if (nBuses == 1)
      std::snprintf(text, sizeof text, "Input");
    else if (nBuses == 2)
      std::snprintf(text, sizeof text, "%s", busIdx == 0 ? "Main" : "Aux");
    else
      std::snprintf(text, sizeof text, "Input %i", busIdx);
  } else {
    if (nBuses == 1)
      std::snprintf(text, sizeof text, "Output");
    else
      std::snprintf(text, sizeof text, "Output %i", busIdx);
  }
  name = text;
}

int IProcessor::NChannelsConnected(ERoute direction) const {
  const auto& channels = Channels(direction);
  return static_cast<int>(std::count_if(channels.begin(), channels.end(), [](const ChannelData& c) { return c.connected; }));
}

bool IProcessor::IsChannelConnected(ERoute direction, int chIdx) const {
  const auto& channels = Channels(direction);
  return chIdx >= 0 && chIdx < static_cast<int>(channels.size()) && channels[chIdx].connected;
}

void IProcessor::SetChannelLabel(ERoute direction, int chIdx, const char* label) {
  auto& channels = Channels(direction);
  // An out-of-range index is ignored, and a null label stores an empty string.
  if (chIdx >= 0 && chIdx < static_cast<int>(channels.size())) channels[chIdx].label = label ? label : "";
}

void IProcessor::LimitToStereoIO() {
  // Disconnects every channel from index 2 to the end of each side; the range is clipped. Channels
  // 0 and 1 keep whatever flags they had; they are not connected by this call.
  for (ERoute direction : {kInput, kOutput}) SetChannelConnections(direction, 2, MaxNChannels(direction), false);
}

void IProcessor::SetBlockSize(int nFrames) {
  // Returning early keeps both the allocation and the scratch contents. A negative size is stored
  // as given but gives empty scratch, which RunChunked treats as having no block size.
  if (nFrames == mBlockSize) return;
  const int size = std::max(nFrames, 0);
  for (auto* channels : {&mInChannels, &mOutChannels}) {
    for (ChannelData& channel : *channels) {
      channel.scratch.assign(size, 0.0);
      channel.scratchHoldsSignal = false;
      // Resizing moved the scratch; a slot that pointed at it must follow.
      if (!channel.hostBuffer64) *channel.slot = channel.scratch.empty() ? nullptr : channel.scratch.data();
    }
  }
  mBlockSize = nFrames;
}

void IProcessor::ZeroScratchBuffers() {
  for (auto* channels : {&mInChannels, &mOutChannels}) {
    for (ChannelData& channel : *channels) {
      // Sizes are kept; only the contents and the signal flag are reset.
      std::fill(channel.scratch.begin(), channel.scratch.end(), 0.0);
      channel.scratchHoldsSignal = false;
    }
  }
}

void IProcessor::SetLatency(int samples) {
  mLatency = samples;
  // Resize allocates and clears the ring while keeping its channel count. Without a delay line the
  // value is only stored, and InitLatencyDelay picks it up later.
  if (mLatencyDelay) mLatencyDelay->Resize(mLatencyDelay->NChannels(), samples);
}

double IProcessor::GetSamplesPerBeat() const {
  // Example: 48000 Hz at 120 BPM gives 60 * 48000 / 120 = 24000 samples per beat.
  return mTimeInfo.tempo > 0.0 ? 60.0 * mSampleRate / mTimeInfo.tempo : 0.0;
}

void IProcessor::InitLatencyDelay() {
  mLatencyDelay = std::make_unique<LatencyDelay>();
  // Replaces any earlier delay line. Only the smaller side's channel count is delayed; RunChunked
  // zeroes the remaining outputs.
  mLatencyDelay->Resize(std::min(MaxNChannels(kInput), MaxNChannels(kOutput)), mLatency);
}

void IProcessor::SetChannelConnections(ERoute direction, int chIdx, int n, bool connected) noexcept {
  auto& channels = Channels(direction);
  // Indices outside the existing channels are dropped by Clip instead of being an error.
  const ChannelRange range = Clip(chIdx, n, static_cast<int>(channels.size()));
  for (int i = range.begin; i < range.end; ++i) {
    ChannelData& channel = channels[i];
    channel.connected = connected;
    if (connected) continue;
    channel.hostBuffer64 = nullptr;
    channel.hostBuffer32 = nullptr;
    // A 32-bit input converted into this scratch in an earlier block; it must
    // read as silence now.
    if (channel.scratchHoldsSignal) {
      std::fill(channel.scratch.begin(), channel.scratch.end(), 0.0);
      channel.scratchHoldsSignal = false;
    }
    *channel.slot = channel.scratch.empty() ? nullptr : channel.scratch.data();
  }
}

void IProcessor::AttachBuffers(ERoute direction, int chIdx, int n, double** buffers, int /*nFrames*/) noexcept {
  if (!buffers) return;
  auto& channels = Channels(direction);
  const ChannelRange range = Clip(chIdx, n, static_cast<int>(channels.size()));
  int next = 0;
  // Host pointers are consumed by connected position, not by channel index. For range 0..3 with
  // channel 1 disconnected, channel 0 takes buffers[0], channel 2 takes buffers[1] and channel 3
  // takes buffers[2]. The host must supply one pointer per connected channel. A null entry still
  // uses up its position.
  for (int i = range.begin; i < range.end; ++i) {
    ChannelData& channel = channels[i];
    if (!channel.connected) continue;
    double* host = buffers[next++];
    // A null host channel keeps the scratch: silence in, discarded out.
    if (!host) continue;
    channel.hostBuffer64 = host;
    channel.hostBuffer32 = nullptr;
    *channel.slot = host;
  }
}

void IProcessor::AttachBuffers(ERoute direction, int chIdx, int n, float** buffers, int nFrames) noexcept {
  if (!buffers) return;
  auto& channels = Channels(direction);
  const ChannelRange range = Clip(chIdx, n, static_cast<int>(channels.size()));
  // Only the first mBlockSize frames are converted here; LoadChunk widens later chunks of an
  // oversized block.
  const int nConvert = std::clamp(nFrames, 0, mBlockSize);
  int next = 0;
  for (int i = range.begin; i < range.end; ++i) {
    ChannelData& channel = channels[i];
    if (!channel.connected) continue;
    float* host = buffers[next++];
    if (!host) continue;
    channel.hostBuffer64 = nullptr;
    channel.hostBuffer32 = host;
    // Before SetBlockSize there is no scratch; RunChunked then refuses the
    // block and only silences the host's outputs.
    if (channel.scratch.empty()) continue;
    // Outputs are not converted now: ProcessBlock writes into scratch and StoreChunk narrows the
    // result into the host buffer.
    if (direction == kInput) {
      WidenSamples(host, nConvert, channel.scratch.data());
      channel.scratchHoldsSignal = true;
    }
    *channel.slot = channel.scratch.data();
  }
}

// The sample-type argument only picks the overload. Each channel already records the width it was
// attached with.
void IProcessor::ProcessBuffers(double /*sampleType*/, int nFrames) noexcept { RunChunked(nFrames, false); }

void IProcessor::ProcessBuffers(float /*sampleType*/, int nFrames) noexcept { RunChunked(nFrames, false); }

void IProcessor::PassThroughBuffers(int nFrames) noexcept { RunChunked(nFrames, true); }

void IProcessor::RunChunked(int nFrames, bool passThrough) noexcept {
  if (nFrames <= 0) return;
  if (mBlockSize <= 0) {
    SilenceConnectedOutputs(nFrames);
    return;
  }
  // Example: a block size of 256 and 600 frames gives chunks of 256, 256 and 88 at offsets 0, 256
  // and 512.
  for (int offset = 0; offset < nFrames; offset += mBlockSize) {
    const int chunk = std::min(mBlockSize, nFrames - offset);
    // The first chunk was set up by AttachBuffers.
    if (offset > 0) LoadChunk(offset, chunk);
    if (passThrough) {
      // A latency without a delay line built by InitLatencyDelay falls back to an undelayed copy.
      if (mLatencyDelay && mLatency > 0) {
        const int delayed = mLatencyDelay->NChannels();
        mLatencyDelay->Process(mInputPointers.data(), mOutputPointers.data(), delayed, chunk);
        // Outputs the delay line does not cover are written as silence.
        for (int c = delayed; c < MaxNChannels(kOutput); ++c) std::fill_n(mOutputPointers[c], chunk, 0.0);
      } else {
        CopyThrough(mInputPointers.data(), mOutputPointers.data(), chunk);
      }
    } else {
      ProcessBlock(mInputPointers.data(), mOutputPointers.data(), chunk);
    }
    // Narrows this chunk's 32-bit outputs into the host buffers at the same offset.
    StoreChunk(offset, chunk);
  }
}

void IProcessor::LoadChunk(int offset, int nFrames) noexcept {
  for (ChannelData& channel : mInChannels) {
    // 64-bit channels just move their slot along the host buffer. A 32-bit input's slot already
    // points at its scratch, which is refilled with the next frames.
    if (channel.hostBuffer64) {
      *channel.slot = channel.hostBuffer64 + offset;
    } else if (channel.hostBuffer32) {
      WidenSamples(channel.hostBuffer32 + offset, nFrames, channel.scratch.data());
    }
  }
  for (ChannelData& channel : mOutChannels) {
    // 32-bit outputs need nothing here, since their scratch is reused and StoreChunk places it at
    // the offset.
    if (channel.hostBuffer64) *channel.slot = channel.hostBuffer64 + offset;
  }
}

void IProcessor::StoreChunk(int offset, int nFrames) noexcept {
  for (ChannelData& channel : mOutChannels) {
    if (!channel.hostBuffer32) continue;
    NarrowSamples(channel.scratch.data(), nFrames, channel.hostBuffer32 + offset);
  }
}

// Only attached host buffers are zeroed, over the full host frame count; scratch is left alone.
void IProcessor::SilenceConnectedOutputs(int nFrames) noexcept {
  for (ChannelData& channel : mOutChannels) {
    if (channel.hostBuffer64) std::fill_n(channel.hostBuffer64, nFrames, 0.0);
    if (channel.hostBuffer32) std::fill_n(channel.hostBuffer32, nFrames, 0.0f);
  }
}

void IProcessor::CopyThrough(double** inputs, double** outputs, int nFrames) noexcept {
  const int nIn = MaxNChannels(kInput);
  const int nOut = MaxNChannels(kOutput);
  const int nCopied = std::min(nIn, nOut);
  for (int c = 0; c < nCopied; ++c) {
    // A host that passes the same buffer for input and output gets no copy.
    if (inputs[c] != outputs[c]) std::copy_n(inputs[c], nFrames, outputs[c]);
  }
  // Outputs without a matching input are zeroed so they never carry stale scratch.
  for (int c = nCopied; c < nOut; ++c) std::fill_n(outputs[c], nFrames, 0.0);
}

void IProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) { CopyThrough(inputs, outputs, nFrames); }

}  // namespace trellis
