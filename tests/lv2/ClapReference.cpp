/*
 * Renders one Render description two ways so tests can compare them: through the LV2 plug-in with
 * the lilv test host, and through the shared CLAP reference render. RenderLv2 writes each block's
 * port changes into the control ports, copies the Program input in, and runs one block at a time.
 * RenderClap turns the same changes into parameter events at each block's first frame, sending one
 * only for a port whose bits changed. It maps each value with ClapValueOf. Both walk blocks with
 * the same length rule, so a block index names the same frames on both sides.
 */
#include "tests/lv2/ClapReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "tests/support/ClapReferenceRender.h"

namespace lv2Test {

namespace {

// Minimum, maximum and whether it is continuous, per parameter port.
struct PortRange {
  // Bounds in LV2 port units; ClapValueOf clamps to them before normalising.
  double min, max;
  bool continuous;
};
// One entry per parameter port, indexed by port number from 0; ClapValueOf indexes it unchecked,
// so callers must pass a port below kNumParams.
constexpr PortRange kRanges[] = {
    {-60, 0, true}, {0, 4, false},   {-20, 20, true}, {5, 2000, true},  {1, 1000, true}, {0, 100, true},
    {0, 1, false},  {10, 200, true}, {0, 1, false},   {0, 100, true},   {0, 1, false},   {0, 1, false},
};
constexpr uint32_t kNumParams = sizeof(kRanges) / sizeof(kRanges[0]);

// Which changes land before each block, with the bitwise "changed" rule the
// LV2 door applies: a port written with its current value sends nothing.
std::map<int, std::vector<PortChange>> ChangesByBlock(const Render& r) {
  std::map<int, std::vector<PortChange>> byBlock;
  // Changes keep their order within a block, so when one port is set twice the later value is the
  // one written.
  for (const PortChange& c : r.changes) byBlock[c.block].push_back(c);
  return byBlock;
}

}  // namespace

// Continuous example: port 3 (5..2000) at 1002.5 gives (1002.5 - 5) / 1995 = 0.5. Stepped example:
// port 1 (0..4) at 2.6 gives 3, and 7 clamps to 4. A NaN passes through std::clamp unchanged, and
// RenderClap sends no event for non-finite values.
double ClapValueOf(uint32_t port, float value) {
  const PortRange& range = kRanges[port];
  const double x = std::clamp(static_cast<double>(value), range.min, range.max);
  if (!range.continuous) return std::round(x);
  return std::clamp((x - range.min) / (range.max - range.min), 0.0, 1.0);
}

// Dereferences max_element, so the partition must not be empty.
uint32_t MaxBlock(const Render& r) { return *std::max_element(r.partition.begin(), r.partition.end()); }

Channels RenderLv2(const Render& r, float* latencyOut) {
  FeatureSet features;
  // The plug-in's maxBlockLength option and every buffer Create allocates are this long, so each
  // block below fits.
  features.maxBlock = MaxBlock(r);
  auto instance = Instance::Create(r.uri, 48000.0, features);
  EXPECT_TRUE(instance);
  if (!instance) return {};
  const int channels = instance->Ports().channels;
  instance->ConnectSidechain(r.sidechain);
  // Free-wheel is set before Activate, so the plug-in sees it from the first block.
  instance->Control(kFreeWheelPort) = r.freeWheel ? 1.0f : 0.0f;
  instance->Activate();
  std::vector<std::vector<float>> in, side;
  for (int c = 0; c < channels; ++c) {
    // Seeds c and c + 7 match those RenderClap uses, so both renders get the same input and
    // sidechain signals.
    in.push_back(Program(r.frames, static_cast<uint32_t>(c)));
    side.push_back(Program(r.frames, static_cast<uint32_t>(c + 7)));
  }
  Channels out(static_cast<size_t>(channels), std::vector<float>(r.frames));
  const auto changes = ChangesByBlock(r);
  size_t pos = 0;
  for (int block = 0; pos < r.frames; ++block) {
    // Lengths cycle through the partition, and the last block is cut to the frames left. For
    // example, 600 frames with {256} run as 256, 256, 88.
    const uint32_t n = static_cast<uint32_t>(
        std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], r.frames - pos));
    if (auto it = changes.find(block); it != changes.end())
      for (const PortChange& c : it->second) instance->Control(c.port) = c.value;
    for (int c = 0; c < channels; ++c) {
      std::copy_n(in[static_cast<size_t>(c)].begin() + static_cast<long>(pos), n, instance->In(c).begin());
      // The sidechain buffers are filled even when not connected; the plug-in reads them only
      // after ConnectSidechain(true).
      std::copy_n(side[static_cast<size_t>(c)].begin() + static_cast<long>(pos), n, instance->Sidechain(c).begin());
    }
    instance->Run(n);
    for (int c = 0; c < channels; ++c)
      std::copy_n(instance->Out(c).begin(), n, out[static_cast<size_t>(c)].begin() + static_cast<long>(pos));
    pos += n;
  }
  // Read after the last block, so this is the latency the plug-in reported most recently.
  if (latencyOut) *latencyOut = instance->Control(kLatencyPort);
  instance->Deactivate();
  return out;
}

Channels RenderClap(const Render& r, uint32_t* latencyAfterRestart) {
  // Only the mono URI gives one channel; any other URI renders stereo.
  const bool mono = std::string(r.uri) == kMonoUri;
  const uint32_t channels = mono ? 1 : 2;
  clapReference::Render clap;
  for (uint32_t c = 0; c < channels; ++c) {
    clap.input.push_back(Program(r.frames, c));
    if (r.sidechain) clap.sidechain.push_back(Program(r.frames, c + 7));
  }
  clap.offline = r.freeWheel ? clapReference::Offline::kAfterActivation : clapReference::Offline::kNo;
  clap.partition = r.partition;
  // The events the door sends at the start of each block: what it last saw
  // on each port is the defaults at first.
  const auto changes = ChangesByBlock(r);
  // Indexed by port number 0..11, matching kRanges.
  std::vector<float> seen = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};
  size_t pos = 0;
  for (int block = 0; pos < r.frames; ++block) {
    std::vector<float> ports = seen;
    if (auto it = changes.find(block); it != changes.end())
      for (const PortChange& c : it->second) ports[c.port] = c.value;
    for (uint32_t p = 0; p < kNumParams; ++p) {
      // Comparing bits rather than with ==: a NaN written again counts as unchanged, while 0.0
      // after -0.0 counts as a change.
      if (std::memcmp(&ports[p], &seen[p], sizeof(float)) == 0) continue;
      seen[p] = ports[p];
      // seen takes the new bits even for a non-finite value, so a later finite value is compared
      // against the NaN. The event is stamped at pos, the block's first frame.
      if (std::isfinite(ports[p])) clap.events.push_back({pos, p, ClapValueOf(p, ports[p])});
    }
    // Same length rule as RenderLv2, so pos matches that render's block starts.
    pos += std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], r.frames - pos);
  }
  const clapReference::Output out = clapReference::RenderClap(clap);
  if (latencyAfterRestart) *latencyAfterRestart = out.latencyAfterRestart;
  Channels result;
  // Converts each reference output channel to a float vector, matching RenderLv2's Channels.
  for (const auto& channel : out.channels) result.emplace_back(channel.begin(), channel.end());
  return result;
}

}  // namespace lv2Test
