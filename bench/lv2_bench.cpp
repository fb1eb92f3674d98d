// Cost of the LV2 edition per frame beside the CLAP edition, same settings,
// same signal, same blocks: the LV2 plug-in loaded through lilv and run as an
// LV2 host runs it, the CLAP module through the project's host. The
// difference is what the LV2 door adds (port reads, the event list, the
// latency and meter ports).
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace {

// Real values of the settings, and what the CLAP edition is sent for them.
struct Setting {
  uint32_t index;
  float value;
  double clapValue;
};
// Default: threshold -24 dB. Heavy adds "All In", Detector HPF 86 Hz, the
// sidechain, Impetus 50 %, Parallel 30 % and Auto Makeup, as plugin_bench.
std::vector<Setting> Settings(bool heavy) {
  std::vector<Setting> s = {{0, -24.0f, 0.6}};
  if (heavy) {
    s.insert(s.end(), {{1, 4.0f, 4.0}, {7, 86.0f, 0.4}, {8, 1.0f, 1.0}, {9, 50.0f, 0.5}, {5, 30.0f, 0.3}, {10, 1.0f, 1.0}});
  }
  return s;
}

float Signal(uint32_t i, uint32_t port, uint32_t c) { return static_cast<float>(0.5 * std::sin(0.01 * i + port + c)); }

void ReportPerFrame(benchmark::State& state, uint32_t frames) {
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  state.counters["per_frame"] =
      benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Clap(benchmark::State& state, bool heavy, bool stereo) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static auto module = clapHost::Module::load(VANTOR_MODULE_PATH);
  if (!module) return state.SkipWithError("cannot load Vantor.clap");
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor");
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  configs->select(plugin->clap(), stereo ? (heavy ? 5 : 3) : (heavy ? 2 : 0));
  clapHost::InputEvents settings;
  for (const Setting& s : Settings(heavy)) settings.paramValue(0, s.index, s.clapValue);
  plugin->paramsFlush(&settings, nullptr);
  plugin->activate(48000.0, 1, frames);
  plugin->startProcessing();
  const uint32_t channels = stereo ? 2 : 1;
  std::vector<uint32_t> inputs = {channels};
  if (heavy) inputs.push_back(channels);
  clapHost::AudioBuffers buffers(inputs, {channels}, frames, clapHost::SampleSize::Float32);
  for (uint32_t port = 0; port < inputs.size(); ++port)
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) buffers.setInput(port, c, i, Signal(i, port, c));
  for (auto _ : state) benchmark::DoNotOptimize(plugin->process(buffers));
  ReportPerFrame(state, frames);
}

struct Urids {
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                     auto& ids = static_cast<Urids*>(h)->ids;
                     return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                   }};
};

void Lv2(benchmark::State& state, bool heavy, bool stereo) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static LilvWorld* world = [] {
    LilvWorld* w = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, VANTOR_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  static Urids urids;
  LilvNode* uri = lilv_new_uri(world, stereo ? "https://quillmere.audio/plugins/vantor"
                                             : "https://quillmere.audio/plugins/vantor-mono");
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
  lilv_node_free(uri);
  if (!plugin) return state.SkipWithError("cannot find the LV2 plug-in");
  int32_t maxBlock = static_cast<int32_t>(frames);
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, urids.map.map(&urids, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
       urids.map.map(&urids, LV2_ATOM__Int), &maxBlock},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature mapFeature{LV2_URID__map, &urids.map};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
  LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
  if (!instance) return state.SkipWithError("instantiation failed");

  const uint32_t channels = stereo ? 2 : 1;
  const uint32_t nPorts = lilv_plugin_get_num_ports(plugin);
  std::vector<float> controls(nPorts, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls.data());
  for (float& c : controls)
    if (std::isnan(c)) c = 0.0f;
  for (const Setting& s : Settings(heavy)) controls[s.index] = s.value;
  const uint32_t firstAudio = stereo ? 18 : 16;
  std::vector<std::vector<float>> audio(3 * channels, std::vector<float>(frames, 0.0f));
  for (uint32_t port = 0; port < firstAudio; ++port) lilv_instance_connect_port(instance, port, &controls[port]);
  for (uint32_t c = 0; c < channels; ++c) {
    for (uint32_t i = 0; i < frames; ++i) {
      audio[c][i] = Signal(i, 0, c);
      audio[2 * channels + c][i] = Signal(i, 1, c);
    }
    lilv_instance_connect_port(instance, firstAudio + c, audio[c].data());
    lilv_instance_connect_port(instance, firstAudio + channels + c, audio[channels + c].data());
    lilv_instance_connect_port(instance, firstAudio + 2 * channels + c, heavy ? audio[2 * channels + c].data() : nullptr);
  }
  lilv_instance_activate(instance);
  for (auto _ : state) lilv_instance_run(instance, frames);
  ReportPerFrame(state, frames);
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
}

// Any LV2 plug-in as a plain host runs it: every control input at its
// default, every audio input fed, every audio output taken, on a loud varied
// program (noise bursts over a low sine) rather than a steady tone, so a
// compressor works as it does on music. Vantor and Ardour's a-comp (from
// Debian's ardour package, when installed) run through the same code.
void Lv2Program(benchmark::State& state, const char* uri, bool withQueueDraw = false) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static LilvWorld* world = [] {
    LilvWorld* w = lilv_world_new();
    // The system's plug-ins (a-comp), not a copy of Vantor a user installed.
    LilvNode* path = lilv_new_string(w, "/usr/lib/lv2");
    lilv_world_set_option(w, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(w);
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, VANTOR_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  static Urids urids;
  LilvNode* uriNode = lilv_new_uri(world, uri);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
  lilv_node_free(uriNode);
  if (!plugin) return state.SkipWithError((std::string("not installed: ") + uri).c_str());
  int32_t maxBlock = static_cast<int32_t>(frames);
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, urids.map.map(&urids, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
       urids.map.map(&urids, LV2_ATOM__Int), &maxBlock},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature mapFeature{LV2_URID__map, &urids.map};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  // Ardour's inline-display host feature: run() then asks, a few dozen
  // times a second of audio, whether the mixer-strip picture changed.
  struct QueueDraw {
    void* handle;
    void (*queue_draw)(void*);
  } queueDraw{nullptr, [](void*) {}};
  const LV2_Feature queueDrawFeature{"http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw", &queueDraw};
  const LV2_Feature* features[] = {&mapFeature, &optionsFeature, withQueueDraw ? &queueDrawFeature : nullptr, nullptr};
  LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
  if (!instance) return state.SkipWithError("instantiation failed");

  LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
  LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
  LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
  const uint32_t nPorts = lilv_plugin_get_num_ports(plugin);
  std::vector<float> controls(nPorts, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls.data());
  // The program: one second of loud and quiet noise bursts, read block by block.
  constexpr uint32_t kProgramFrames = 48000;
  std::vector<float> program(kProgramFrames + 4096);
  uint32_t seed = 12345;
  for (size_t i = 0; i < program.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
    const double burst = (i / 2400) % 3 == 0 ? 0.9 : 0.1;
    program[i] = static_cast<float>(burst * noise + 0.3 * std::sin(2.0 * M_PI * 80.0 * static_cast<double>(i) / 48000.0));
  }
  std::vector<std::vector<float>> buffers;
  std::vector<float*> inputs;
  for (uint32_t p = 0; p < nPorts; ++p) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, controlClass)) {
      if (std::isnan(controls[p])) controls[p] = 0.0f;
      lilv_instance_connect_port(instance, p, &controls[p]);
    } else if (lilv_port_is_a(plugin, port, audioClass)) {
      // Each channel's storage stays put when the list of channels grows.
      buffers.emplace_back(frames, 0.0f);
      lilv_instance_connect_port(instance, p, buffers.back().data());
      if (lilv_port_is_a(plugin, port, inputClass)) inputs.push_back(buffers.back().data());
    } else {
      lilv_instance_connect_port(instance, p, nullptr);
    }
  }
  lilv_node_free(audioClass);
  lilv_node_free(controlClass);
  lilv_node_free(inputClass);
  lilv_instance_activate(instance);
  uint32_t position = 0;
  for (auto _ : state) {
    // The copy costs about 0.1 ns per frame, the same for every plug-in.
    for (float* in : inputs) std::copy_n(program.begin() + position, frames, in);
    position = (position + frames) % kProgramFrames;
    lilv_instance_run(instance, frames);
  }
  ReportPerFrame(state, frames);
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
}

// The mixer-strip picture (Ardour's inline display) at a strip's size, with
// the picture's four seconds of history full of the program's reduction: one
// render, as the host's GUI thread calls it, after a block of audio (so each
// picture is new). Ardour's a-comp draws its own for comparison.
struct InlineImage {
  unsigned char* data;
  int width, height, stride;
};
struct InlineDisplay {
  InlineImage* (*render)(LV2_Handle instance, uint32_t width, uint32_t maxHeight);
};

void Lv2InlineDisplay(benchmark::State& state, const char* uri) {
  const uint32_t width = static_cast<uint32_t>(state.range(0));
  const uint32_t maxHeight = static_cast<uint32_t>(state.range(1));
  static LilvWorld* world = [] {
    LilvWorld* w = lilv_world_new();
    LilvNode* path = lilv_new_string(w, "/usr/lib/lv2");
    lilv_world_set_option(w, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(w);
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, VANTOR_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  static Urids urids;
  LilvNode* uriNode = lilv_new_uri(world, uri);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
  lilv_node_free(uriNode);
  if (!plugin) return state.SkipWithError((std::string("not installed: ") + uri).c_str());
  struct QueueDraw {
    void* handle;
    void (*queue_draw)(void*);
  } queueDraw{nullptr, [](void*) {}};
  const LV2_Feature mapFeature{LV2_URID__map, &urids.map};
  const LV2_Feature queueDrawFeature{"http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw", &queueDraw};
  const LV2_Feature* features[] = {&mapFeature, &queueDrawFeature, nullptr};
  LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
  if (!instance) return state.SkipWithError("instantiation failed");
  const auto* display = static_cast<const InlineDisplay*>(
      lilv_instance_get_extension_data(instance, "http://harrisonconsoles.com/lv2/inlinedisplay#interface"));
  if (!display) {
    lilv_instance_free(instance);
    return state.SkipWithError("no inline display");
  }
  constexpr uint32_t kBlock = 256;
  LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
  LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
  const uint32_t nPorts = lilv_plugin_get_num_ports(plugin);
  std::vector<float> controls(nPorts, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls.data());
  std::vector<std::vector<float>> buffers;
  std::vector<float*> inputs;
  for (uint32_t p = 0; p < nPorts; ++p) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, audioClass)) {
      buffers.emplace_back(kBlock, 0.0f);
      lilv_instance_connect_port(instance, p, buffers.back().data());
      if (lilv_port_is_a(plugin, port, inputClass)) inputs.push_back(buffers.back().data());
    } else {
      if (std::isnan(controls[p])) controls[p] = 0.0f;
      lilv_instance_connect_port(instance, p, &controls[p]);
    }
  }
  lilv_node_free(audioClass);
  lilv_node_free(inputClass);
  // Threshold (the first control of both) well under the program's level.
  controls[0] = -24.0f;
  lilv_instance_activate(instance);
  uint32_t position = 0;
  auto block = [&] {
    for (float* in : inputs)
      for (uint32_t i = 0; i < kBlock; ++i)
        in[i] = ((position + i) / 2400) % 3 == 0 ? 0.9f * std::sin(0.05f * static_cast<float>(position + i)) : 0.05f;
    position += kBlock;
    lilv_instance_run(instance, kBlock);
  };
  for (int b = 0; b < 5 * 48000 / static_cast<int>(kBlock); ++b) block();
  const LV2_Handle handle = lilv_instance_get_handle(instance);
  display->render(handle, width, maxHeight);
  for (auto _ : state) {
    state.PauseTiming();
    block();
    state.ResumeTiming();
    benchmark::DoNotOptimize(display->render(handle, width, maxHeight));
  }
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
}

}  // namespace

BENCHMARK_CAPTURE(Lv2InlineDisplay, vantor, "https://quillmere.audio/plugins/vantor")
    ->Args({200, 100})
    ->Args({60, 30})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lv2InlineDisplay, a_comp_stereo, "urn:ardour:a-comp#stereo")
    ->Args({200, 100})
    ->Args({60, 30})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(Lv2Program, vantor, "https://quillmere.audio/plugins/vantor")->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, vantor_queue_draw, "https://quillmere.audio/plugins/vantor", true)->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, vantor_mono, "https://quillmere.audio/plugins/vantor-mono")->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, a_comp_stereo, "urn:ardour:a-comp#stereo")->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, a_comp_mono, "urn:ardour:a-comp")->Arg(256);

#define VANTOR_LV2_CASES(fn)                                                    \
  BENCHMARK_CAPTURE(fn, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024); \
  BENCHMARK_CAPTURE(fn, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);    \
  BENCHMARK_CAPTURE(fn, default_mono, false, false)->Arg(64)->Arg(256)->Arg(1024)

VANTOR_LV2_CASES(Clap);
VANTOR_LV2_CASES(Lv2);
