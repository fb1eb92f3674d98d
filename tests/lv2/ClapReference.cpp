#include "tests/lv2/ClapReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace lv2Test {

namespace {

// Minimum, maximum and whether it is continuous, per parameter port.
struct PortRange {
  double min, max;
  bool continuous;
};
constexpr PortRange kRanges[] = {
    {-60, 0, true}, {0, 4, false},   {-20, 20, true}, {5, 2000, true},  {1, 1000, true}, {0, 100, true},
    {0, 1, false},  {10, 200, true}, {0, 1, false},   {0, 100, true},   {0, 1, false},   {0, 1, false},
};
constexpr uint32_t kNumParams = sizeof(kRanges) / sizeof(kRanges[0]);

// Which changes land before each block, with the bitwise "changed" rule the
// LV2 door applies: a port written with its current value sends nothing.
std::map<int, std::vector<PortChange>> ChangesByBlock(const Render& r) {
  std::map<int, std::vector<PortChange>> byBlock;
  for (const PortChange& c : r.changes) byBlock[c.block].push_back(c);
  return byBlock;
}

}  // namespace

double ClapValueOf(uint32_t port, float value) {
  const PortRange& range = kRanges[port];
  const double x = std::clamp(static_cast<double>(value), range.min, range.max);
  if (!range.continuous) return std::round(x);
  return std::clamp((x - range.min) / (range.max - range.min), 0.0, 1.0);
}

uint32_t MaxBlock(const Render& r) { return *std::max_element(r.partition.begin(), r.partition.end()); }

Channels RenderLv2(const Render& r, float* latencyOut) {
  FeatureSet features;
  features.maxBlock = MaxBlock(r);
  auto instance = Instance::Create(r.uri, 48000.0, features);
  EXPECT_TRUE(instance);
  if (!instance) return {};
  const int channels = instance->Ports().channels;
  instance->ConnectSidechain(r.sidechain);
  instance->Control(kFreeWheelPort) = r.freeWheel ? 1.0f : 0.0f;
  instance->Activate();
  std::vector<std::vector<float>> in, side;
  for (int c = 0; c < channels; ++c) {
    in.push_back(Program(r.frames, static_cast<uint32_t>(c)));
    side.push_back(Program(r.frames, static_cast<uint32_t>(c + 7)));
  }
  Channels out(static_cast<size_t>(channels), std::vector<float>(r.frames));
  const auto changes = ChangesByBlock(r);
  size_t pos = 0;
  for (int block = 0; pos < r.frames; ++block) {
    const uint32_t n = static_cast<uint32_t>(
        std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], r.frames - pos));
    if (auto it = changes.find(block); it != changes.end())
      for (const PortChange& c : it->second) instance->Control(c.port) = c.value;
    for (int c = 0; c < channels; ++c) {
      std::copy_n(in[static_cast<size_t>(c)].begin() + static_cast<long>(pos), n, instance->In(c).begin());
      std::copy_n(side[static_cast<size_t>(c)].begin() + static_cast<long>(pos), n, instance->Sidechain(c).begin());
    }
    instance->Run(n);
    for (int c = 0; c < channels; ++c)
      std::copy_n(instance->Out(c).begin(), n, out[static_cast<size_t>(c)].begin() + static_cast<long>(pos));
    pos += n;
  }
  if (latencyOut) *latencyOut = instance->Control(kLatencyPort);
  instance->Deactivate();
  return out;
}

Channels RenderClap(const Render& r, uint32_t* latencyAfterRestart) {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  EXPECT_TRUE(module) << error;
  if (!module) return {};
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};
  const bool mono = std::string(r.uri) == kMonoUri;
  const uint32_t channels = mono ? 1 : 2;
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  EXPECT_TRUE(configs->select(plugin->clap(), mono ? 1 : 5));
  const uint32_t maxBlock = MaxBlock(r);
  EXPECT_TRUE(plugin->activate(48000.0, 1, maxBlock));
  EXPECT_TRUE(plugin->startProcessing());
  if (r.freeWheel) {
    const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    EXPECT_TRUE(render->set(plugin->clap(), CLAP_RENDER_OFFLINE));
    plugin->reset();
  }
  std::vector<uint32_t> inputs = {channels};
  if (r.sidechain) inputs.push_back(channels);
  clapHost::AudioBuffers buffers(inputs, {channels}, maxBlock, clapHost::SampleSize::Float32);
  std::vector<std::vector<float>> in, side;
  for (uint32_t c = 0; c < channels; ++c) {
    in.push_back(Program(r.frames, c));
    side.push_back(Program(r.frames, c + 7));
  }
  Channels out(channels, std::vector<float>(r.frames));
  const auto changes = ChangesByBlock(r);
  // What the door last saw on each port: the defaults at first.
  std::vector<float> seen = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};
  clapHost::InputEvents events;
  clapHost::OutputEvents outEvents;
  size_t pos = 0;
  for (int block = 0; pos < r.frames; ++block) {
    const uint32_t n = static_cast<uint32_t>(
        std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], r.frames - pos));
    events.clear();
    outEvents.clear();
    std::vector<float> ports = seen;
    if (auto it = changes.find(block); it != changes.end())
      for (const PortChange& c : it->second) ports[c.port] = c.value;
    for (uint32_t p = 0; p < kNumParams; ++p) {
      if (std::memcmp(&ports[p], &seen[p], sizeof(float)) == 0) continue;
      seen[p] = ports[p];
      if (std::isfinite(ports[p])) events.paramValue(0, p, ClapValueOf(p, ports[p]));
    }
    for (uint32_t c = 0; c < channels; ++c) {
      std::copy_n(in[c].begin() + static_cast<long>(pos), n, buffers.input32(0, c));
      if (r.sidechain) std::copy_n(side[c].begin() + static_cast<long>(pos), n, buffers.input32(1, c));
    }
    clap_process_t p{};
    p.steady_time = -1;
    p.frames_count = n;
    p.audio_inputs = buffers.inputs();
    p.audio_inputs_count = buffers.inputCount();
    p.audio_outputs = buffers.outputs();
    p.audio_outputs_count = buffers.outputCount();
    p.in_events = events.clap();
    p.out_events = outEvents.clap();
    plugin->process(p);
    for (uint32_t c = 0; c < channels; ++c)
      std::copy_n(buffers.output32(0, c), n, out[c].begin() + static_cast<long>(pos));
    pos += n;
  }
  if (latencyAfterRestart) {
    // What the CLAP edition tells its host once the host restarted it.
    plugin->deactivate();
    EXPECT_TRUE(plugin->activate(48000.0, 1, maxBlock));
    const auto* latency = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    *latencyAfterRestart = latency->get(plugin->clap());
  }
  plugin->deactivate();
  return out;
}

}  // namespace lv2Test
