/*
 * Renders one Render description twice from identical inputs: once by driving the VST3 processor
 * block by block, and once through the CLAP reference renderer, so the two outputs can be compared
 * with MaxDifference. Both renders feed channel c with Program(frames, c) and, when the sidechain
 * is active, the sidechain with Program(frames, c + 7). Both cycle the same partition of block
 * lengths and apply the same points at the same absolute frames. ClapValueOf turns VST3 normalized
 * values into CLAP values. Block32 holds buffers and bus wiring for one hand-made 32-bit call, and
 * Wire must run again after a test has changed its ProcessData.
 */
#include "tests/vst3/Vst3TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/vst3/HostObjects.h"
#include "tests/support/ClapReferenceRender.h"

namespace vst3Test {

namespace {

// Steps of each parameter (0: continuous) and the lowest step's value.
struct Range {
  int steps;
  double min;
};
// Indexed by ParamID, so it covers only ids below kNumParams. Ratio has four steps, giving five
// values, and the one-step entries are two-valued switches.
constexpr Range kRanges[kNumParams] = {
    {0, 0}, {4, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0},
};

// Expects a non-empty partition. The largest entry sizes the VST3 set-up and every per-block
// buffer, since no block can be longer.
uint32_t MaxBlock(const Render& r) { return *std::max_element(r.partition.begin(), r.partition.end()); }

// The points of the block [start, start + n), at their offsets.
template <typename Visit>
void PointsOf(const Render& r, size_t start, uint32_t n, Visit visit) {
  // Offsets are relative to the block start, so a point at frame 300 in the block starting at 256
  // arrives at offset 44. Points outside the block are skipped, and the rest are visited in list
  // order.
  for (const Point& p : r.points)
    if (p.frame >= start && p.frame < start + n) visit(static_cast<uint32_t>(p.frame - start), p);
}

}  // namespace

std::shared_ptr<vst3Host::Module> LoadBundle() {
  std::string error;
  auto module = vst3Host::Module::Load(VANTOR_VST3_BUNDLE_DIR, &error);
  // EXPECT rather than ASSERT records a failed load with its error text and still returns the null
  // module for the caller to check.
  EXPECT_TRUE(module) << error;
  return module;
}

std::unique_ptr<vst3Host::Plugin> MakePlugin(std::shared_ptr<vst3Host::Module> module) {
  // Without a module, each call loads the bundle again.
  if (!module) module = LoadBundle();
  std::string error;
  auto plugin = vst3Host::Plugin::Create(module, &error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

std::vector<float> Program(size_t frames, uint32_t seed) {
  std::vector<float> x(frames);
  uint32_t state = 0x9E3779B9u * (seed + 1);
  for (size_t i = 0; i < frames; ++i) {
    // The state advances as a linear congruential generator modulo 2^32 through unsigned
    // wrap-around. Its top 24 bits divided by 2^24 give a value in [0, 1), so the noise lies in
    // [-0.025, 0.025).
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.05;
    // The envelope moves between 0.15 and 0.95, and the tone's frequency grows with the seed, so
    // channels with different seeds differ in level and pitch. Peaks stay at or below 0.975.
    const double envelope = 0.15 + 0.8 * std::fabs(std::sin(static_cast<double>(i) * 0.0007 + seed));
    const double tone = std::sin(static_cast<double>(i) * (0.031 + 0.004 * seed));
    x[i] = static_cast<float>(envelope * tone + noise);
  }
  return x;
}

double ClapValueOf(ParamID id, double normalized) {
  const Range& range = kRanges[id];
  // For stepped parameters, Ratio at 0.6 gives int(0.6 * 5) = 3. At 1.0, int(5.0) = 5 is capped to
  // 4, so the top of the range lands on the last step. Valid only for id below kNumParams.
  if (range.steps == 0) return normalized;
  return range.min + std::min(range.steps, static_cast<int>(normalized * (range.steps + 1)));
}

double MaxDifference(const Channels& a, const Channels& b) {
  // Differing channel counts give infinity at once. Within a channel only the common prefix is
  // compared, so a shorter channel does not count as a difference.
  double worst = a.size() == b.size() ? 0.0 : INFINITY;
  for (size_t c = 0; c < std::min(a.size(), b.size()); ++c)
    for (size_t i = 0; i < std::min(a[c].size(), b[c].size()); ++i)
      worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
  return worst;
}

Channels RenderVst3(const Render& r, uint32_t* latency) {
  auto plugin = MakePlugin();
  // An empty result makes MaxDifference against any non-empty render infinite.
  if (!plugin) return {};
  const int channels = r.mono ? 1 : 2;
  const uint32_t maxBlock = MaxBlock(r);
  EXPECT_TRUE(plugin->Arrange(r.mono ? kArrMono : kArrStereo));
  EXPECT_TRUE(plugin->ActivateSidechain(r.sidechain));
  // The set-up declares offline only when the render is offline in both places. With
  // offlineInDataOnly, the set-up says realtime while each block's ProcessData still carries
  // offline.
  EXPECT_TRUE(plugin->Setup(48000.0, static_cast<int32_t>(maxBlock), r.doublePrecision ? kSample64 : kSample32,
                            r.offline && !r.offlineInDataOnly ? kOffline : kRealtime));
  EXPECT_TRUE(plugin->Activate(true));
  EXPECT_TRUE(plugin->Process(true));

  std::vector<std::vector<float>> in, side;
  for (int c = 0; c < channels; ++c) {
    in.push_back(Program(r.frames, static_cast<uint32_t>(c)));
    side.push_back(Program(r.frames, static_cast<uint32_t>(c + 7)));
  }
  // Staging buffers of maxBlock frames per channel exist in both sample sizes, but only those of
  // the chosen size are wired. The pointer vectors stay valid because these buffers are never
  // resized.
  std::vector<std::vector<float>> in32(channels, std::vector<float>(maxBlock)), side32 = in32, out32 = in32;
  std::vector<std::vector<double>> in64(channels, std::vector<double>(maxBlock)), side64 = in64, out64 = in64;
  std::vector<float*> pin32, pside32, pout32;
  std::vector<double*> pin64, pside64, pout64;
  for (int c = 0; c < channels; ++c) {
    pin32.push_back(in32[c].data());
    pside32.push_back(side32[c].data());
    pout32.push_back(out32[c].data());
    pin64.push_back(in64[c].data());
    pside64.push_back(side64[c].data());
    pout64.push_back(out64[c].data());
  }
  Channels out(static_cast<size_t>(channels), std::vector<double>(r.frames));
  vst3Host::ParameterChanges changes;
  size_t pos = 0;
  // The partition repeats: with {256, 100} the blocks are 256, 100, 256 and so on. The last block
  // is cut to the frames left, so n never exceeds maxBlock.
  for (int block = 0; pos < r.frames; ++block) {
    const uint32_t n = static_cast<uint32_t>(
        std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], r.frames - pos));
    // Changes are rebuilt per block, so points from earlier blocks are not sent again.
    changes.clear();
    PointsOf(r, pos, n, [&](uint32_t offset, const Point& p) { changes.add(p.id, static_cast<int32_t>(offset), p.normalized); });
    for (int c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < n; ++i) {
        in32[c][i] = in[c][pos + i];
        side32[c][i] = side[c][pos + i];
        in64[c][i] = in[c][pos + i];
        side64[c][i] = side[c][pos + i];
      }
    // Both input buses are wired with the same channel count, and the sidechain is fed even when
    // its bus was not activated.
    AudioBusBuffers inputs[2] = {};
    AudioBusBuffers outputs[1] = {};
    inputs[0].numChannels = inputs[1].numChannels = outputs[0].numChannels = channels;
    if (r.doublePrecision) {
      inputs[0].channelBuffers64 = pin64.data();
      inputs[1].channelBuffers64 = pside64.data();
      outputs[0].channelBuffers64 = pout64.data();
    } else {
      inputs[0].channelBuffers32 = pin32.data();
      inputs[1].channelBuffers32 = pside32.data();
      outputs[0].channelBuffers32 = pout32.data();
    }
    ProcessData data{};
    data.processMode = r.offline ? kOffline : kRealtime;
    data.symbolicSampleSize = r.doublePrecision ? kSample64 : kSample32;
    data.numSamples = static_cast<int32_t>(n);
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
    data.inputParameterChanges = changes.get();
    EXPECT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &data), kResultOk);
    // Output is copied out before the next block reuses the buffers, widened to double in the
    // 32-bit case.
    for (int c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < n; ++i) out[c][pos + i] = r.doublePrecision ? out64[c][i] : out32[c][i];
    pos += n;
  }
  // Read after all blocks, so the value reflects any latency change the points caused.
  if (latency) *latency = plugin->processor()->vtbl->getLatencySamples(plugin->processor());
  return out;
}

Channels RenderClap(const Render& r, uint32_t* latency) {
  const uint32_t channels = r.mono ? 1 : 2;
  clapReference::Render clap;
  for (uint32_t c = 0; c < channels; ++c) {
    clap.input.push_back(Program(r.frames, c));
    if (r.sidechain) clap.sidechain.push_back(Program(r.frames, c + 7));
  }
  // offlineInDataOnly plays no part here: any offline render counts as offline from activation.
  clap.offline = r.offline ? clapReference::Offline::kFromActivation : clapReference::Offline::kNo;
  clap.doublePrecision = r.doublePrecision;
  clap.partition = r.partition;
  for (const Point& p : r.points)
    if (p.id < kNumParams) clap.events.push_back({p.frame, p.id, ClapValueOf(p.id, p.normalized)});
  clap.events.insert(clap.events.end(), r.clapEvents.begin(), r.clapEvents.end());
  // Sorting by frame alone and stably keeps converted points ahead of clapEvents at equal frames,
  // each in its list order.
  std::stable_sort(clap.events.begin(), clap.events.end(),
                   [](const clapReference::Event& a, const clapReference::Event& b) { return a.frame < b.frame; });
  clapReference::Output out = clapReference::RenderClap(clap);
  if (latency) *latency = out.latency;
  return std::move(out.channels);
}

Block32::Block32(int channels, int frames)
    : in(channels, std::vector<float>(frames)), side(in), out(in) {
  for (int c = 0; c < channels; ++c) {
    inPtr.push_back(in[c].data());
    sidePtr.push_back(side[c].data());
    outPtr.push_back(out[c].data());
  }
  Wire(frames);
}

// Resets both buses and the ProcessData, so anything a test set on data, such as
// inputParameterChanges or numOutputs, must be set again after each call. The entries of inPtr,
// sidePtr and outPtr are not restored, so a test that nulled one must restore it.
void Block32::Wire(int32_t numSamples, bool withSidechain) {
  const int channels = static_cast<int>(in.size());
  inputs[0] = AudioBusBuffers{};
  inputs[1] = AudioBusBuffers{};
  outputs[0] = AudioBusBuffers{};
  inputs[0].numChannels = outputs[0].numChannels = channels;
  // Without the sidechain the bus reports zero channels and a null array, while numInputs stays 2.
  inputs[1].numChannels = withSidechain ? channels : 0;
  inputs[0].channelBuffers32 = inPtr.data();
  inputs[1].channelBuffers32 = withSidechain ? sidePtr.data() : nullptr;
  outputs[0].channelBuffers32 = outPtr.data();
  data = ProcessData{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = numSamples;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = inputs;
  data.outputs = outputs;
}

}  // namespace vst3Test
