// Cost of Vantor's audio path, measured through the built module as a host
// runs it: nanoseconds per frame at 48 kHz for several block sizes, in the
// default settings and a heavy one, mono and stereo, direct and HiRes.
// Direct and HiRes cases run in the same process, so their ns_per_frame
// counters compare directly (HiRes at quality 2 should stay within 8x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace {

enum Param : clap_id { kThreshold = 0, kRatio = 1, kParallel = 5, kHiRes = 6, kHpf = 7, kSidechain = 8, kImpetus = 9 };

enum class Mode { kDirect, kHiResRealtime, kHiResOffline };

void Run(benchmark::State& state, bool heavy, bool stereo, Mode mode) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static std::shared_ptr<clapHost::Module> module = clapHost::Module::load(VANTOR_MODULE_PATH);
  if (!module) {
    state.SkipWithError("cannot load Vantor.clap");
    return;
  }
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor");
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  configs->select(plugin->clap(), stereo ? (heavy ? 5 : 3) : (heavy ? 2 : 0));
  if (mode == Mode::kHiResOffline) {
    const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    render->set(plugin->clap(), CLAP_RENDER_OFFLINE);
  }
  clapHost::InputEvents settings;
  settings.paramValue(0, kThreshold, 0.6);
  settings.paramValue(0, kHiRes, mode == Mode::kHiResRealtime ? 1 : 0);
  if (heavy) {
    settings.paramValue(0, kRatio, 4);
    settings.paramValue(0, kHpf, 0.4);
    settings.paramValue(0, kSidechain, 1);
    settings.paramValue(0, kImpetus, 0.5);
    settings.paramValue(0, kParallel, 0.3);
  }
  plugin->paramsFlush(&settings, nullptr);
  plugin->activate(48000.0, 1, frames);
  plugin->startProcessing();

  const uint32_t channels = stereo ? 2 : 1;
  std::vector<uint32_t> inputs = {channels};
  if (heavy) inputs.push_back(channels);
  clapHost::AudioBuffers buffers(inputs, {channels}, frames, clapHost::SampleSize::Float32);
  for (uint32_t port = 0; port < inputs.size(); ++port)
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) buffers.setInput(port, c, i, 0.5 * std::sin(0.01 * i + port));

  for (auto _ : state) benchmark::DoNotOptimize(plugin->process(buffers));

  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  // Seconds per frame, shown in ns by the reporter's unit scaling.
  state.counters["per_frame"] =
      benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Direct(benchmark::State& s, bool heavy, bool stereo) { Run(s, heavy, stereo, Mode::kDirect); }
void HiRes2(benchmark::State& s, bool heavy, bool stereo) { Run(s, heavy, stereo, Mode::kHiResRealtime); }
void HiRes3(benchmark::State& s, bool heavy, bool stereo) { Run(s, heavy, stereo, Mode::kHiResOffline); }

#define VANTOR_CASES(fn)                                                                          \
  BENCHMARK_CAPTURE(fn, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024);              \
  BENCHMARK_CAPTURE(fn, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);                 \
  BENCHMARK_CAPTURE(fn, default_mono, false, false)->Arg(64)->Arg(256)->Arg(1024);               \
  BENCHMARK_CAPTURE(fn, heavy_mono, true, false)->Arg(64)->Arg(256)->Arg(1024)

VANTOR_CASES(Direct);
VANTOR_CASES(HiRes2);
BENCHMARK_CAPTURE(HiRes3, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(HiRes3, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
