/*
 * Loads the plug-in module, creates an instance through the project's own CLAP host and renders
 * the given input, plus an optional sidechain, in blocks whose lengths cycle through the
 * partition. Before activation it selects port configuration 1 for mono input and 5 otherwise. The
 * offline render mode is set before activation, after it followed by a reset, or not at all. For
 * each block the buffers and parameter events are rebuilt, the plug-in is processed, and the
 * output is copied as doubles at that block's position. Afterwards the latency is read, then read
 * again after a deactivate and reactivate. A load or create failure fails the test and yields an
 * empty Output.
 */
#include "tests/support/ClapReferenceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace clapReference {

Output RenderClap(const Render& r) {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  EXPECT_TRUE(module) << error;
  if (!module) return {};
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
  EXPECT_TRUE(plugin) << error;
  // An empty input returns early because the frame count is read from the first channel.
  if (!plugin || r.input.empty()) return {};
  const auto channels = static_cast<uint32_t>(r.input.size());
  const bool mono = channels == 1;
  const bool withSidechain = !r.sidechain.empty();
  const size_t frames = r.input[0].size();
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  EXPECT_TRUE(configs->select(plugin->clap(), mono ? 1 : 5));
  const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
  if (r.offline == Offline::kFromActivation) {
    EXPECT_TRUE(render->set(plugin->clap(), CLAP_RENDER_OFFLINE));
  }
  // The largest block length sizes both activation and the buffers, so no block exceeds them; the
  // partition must hold at least one length.
  const uint32_t maxBlock = *std::max_element(r.partition.begin(), r.partition.end());
  EXPECT_TRUE(plugin->activate(48000.0, 1, maxBlock));
  EXPECT_TRUE(plugin->startProcessing());
  if (r.offline == Offline::kAfterActivation) {
    EXPECT_TRUE(render->set(plugin->clap(), CLAP_RENDER_OFFLINE));
    plugin->reset();
  }
  std::vector<uint32_t> inputs = {channels};
  // The sidechain is a second input port with the same channel count, and its samples are read at
  // the same positions as the main input.
  if (withSidechain) inputs.push_back(channels);
  clapHost::AudioBuffers buffers(inputs, {channels}, maxBlock,
                                 r.doublePrecision ? clapHost::SampleSize::Float64 : clapHost::SampleSize::Float32);
  Output result;
  result.channels.assign(channels, std::vector<double>(frames));
  clapHost::InputEvents events;
  clapHost::OutputEvents outEvents;
  size_t pos = 0;
  auto next = r.events.begin();
  // The last block is cut to the frames that remain: partition {256, 100} over 500 frames gives
  // blocks of 256, 100 and 144.
  for (int block = 0; pos < frames; ++block) {
    const auto n = static_cast<uint32_t>(
        std::min<size_t>(r.partition[static_cast<size_t>(block) % r.partition.size()], frames - pos));
    events.clear();
    outEvents.clear();
    // Events are taken in order while their frame lies before this block's end; one whose frame
    // lies before pos lands at offset 0, so it still arrives in the next block processed.
    for (; next != r.events.end() && next->frame < pos + n; ++next)
      events.paramValue(static_cast<uint32_t>(next->frame - std::min(next->frame, pos)), next->param, next->value);
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < n; ++i) {
        buffers.setInput(0, c, i, r.input[c][pos + i]);
        if (withSidechain) buffers.setInput(1, c, i, r.sidechain[c][pos + i]);
      }
    clap_process_t p{};
    // In CLAP a steady time of -1 means no steady time is given.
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
      for (uint32_t i = 0; i < n; ++i) result.channels[c][pos + i] = buffers.output(0, c, i);
    pos += n;
  }
  const auto* latency = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
  // Latency as the still-active plug-in reports it after the last block.
  result.latency = latency->get(plugin->clap());
  // What the CLAP edition tells its host once the host restarted it.
  plugin->deactivate();
  EXPECT_TRUE(plugin->activate(48000.0, 1, maxBlock));
  result.latencyAfterRestart = latency->get(plugin->clap());
  plugin->deactivate();
  return result;
}

}  // namespace clapReference
