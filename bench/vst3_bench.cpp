// Cost of the VST3 edition per frame beside the CLAP edition, same settings,
// same signal, same blocks: the VST3 bundle loaded by the project's VST3 host
// and run as a VST3 host runs it (an empty parameter-change list each block),
// the CLAP module through the project's CLAP host. The difference is what the
// VST3 door adds (the change list, the channel pointers, the latency read).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/vst3/HostObjects.h"
#include "host/vst3/Plugin.h"

namespace {

using namespace trellis::vst3;

// Default: threshold -24 dB. Heavy adds "All In", Detector HPF 86 Hz, the
// sidechain, Impetus 50 %, Parallel 30 % and Auto Makeup, as plugin_bench.
// Values as both editions are sent them (the VST3 value of "All In" is 1).
struct Setting {
  ParamID id;
  double vst3Value;
  double clapValue;
};
std::vector<Setting> Settings(bool heavy) {
  std::vector<Setting> s = {{0, 0.6, 0.6}};
  if (heavy) s.insert(s.end(), {{1, 1.0, 4.0}, {7, 0.4, 0.4}, {8, 1.0, 1.0}, {9, 0.5, 0.5}, {5, 0.3, 0.3}, {10, 1.0, 1.0}});
  return s;
}

float Signal(uint32_t i, uint32_t bus, uint32_t c) { return static_cast<float>(0.5 * std::sin(0.01 * i + bus + c)); }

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
  // The VST3 edition always runs the configurations with a sidechain port.
  configs->select(plugin->clap(), stereo ? 5 : 1);
  clapHost::InputEvents settings;
  for (const Setting& s : Settings(heavy)) settings.paramValue(0, s.id, s.clapValue);
  plugin->paramsFlush(&settings, nullptr);
  plugin->activate(48000.0, 1, frames);
  plugin->startProcessing();
  const uint32_t channels = stereo ? 2 : 1;
  std::vector<uint32_t> inputs = {channels};
  if (heavy) inputs.push_back(channels);
  clapHost::AudioBuffers buffers(inputs, {channels}, frames, clapHost::SampleSize::Float32);
  for (uint32_t bus = 0; bus < inputs.size(); ++bus)
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) buffers.setInput(bus, c, i, Signal(i, bus, c));
  for (auto _ : state) benchmark::DoNotOptimize(plugin->process(buffers));
  ReportPerFrame(state, frames);
}

void Vst3(benchmark::State& state, bool heavy, bool stereo) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static auto module = vst3Host::Module::Load(VANTOR_VST3_BUNDLE_DIR);
  if (!module) return state.SkipWithError("cannot load Vantor.vst3");
  auto plugin = vst3Host::Plugin::Create(module);
  if (!plugin) return state.SkipWithError("cannot create the plug-in");
  for (const Setting& s : Settings(heavy))
    plugin->controller()->vtbl->setParamNormalized(plugin->controller(), s.id, s.vst3Value);
  plugin->Arrange(stereo ? kArrStereo : kArrMono);
  plugin->ActivateSidechain(heavy);
  plugin->Setup(48000.0, static_cast<int32_t>(frames));
  plugin->Activate(true);
  plugin->Process(true);
  const int channels = stereo ? 2 : 1;
  std::vector<std::vector<float>> in(channels, std::vector<float>(frames)), side = in, out = in;
  std::vector<float*> inPtr, sidePtr, outPtr;
  for (int c = 0; c < channels; ++c) {
    for (uint32_t i = 0; i < frames; ++i) {
      in[c][i] = Signal(i, 0, static_cast<uint32_t>(c));
      side[c][i] = Signal(i, 1, static_cast<uint32_t>(c));
    }
    inPtr.push_back(in[c].data());
    sidePtr.push_back(side[c].data());
    outPtr.push_back(out[c].data());
  }
  AudioBusBuffers inputs[2] = {};
  AudioBusBuffers outputs[1] = {};
  inputs[0].numChannels = inputs[1].numChannels = outputs[0].numChannels = channels;
  inputs[0].channelBuffers32 = inPtr.data();
  inputs[1].channelBuffers32 = sidePtr.data();
  outputs[0].channelBuffers32 = outPtr.data();
  vst3Host::ParameterChanges changes;
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = static_cast<int32_t>(frames);
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = inputs;
  data.outputs = outputs;
  data.inputParameterChanges = changes.get();
  IAudioProcessor* processor = plugin->processor();
  for (auto _ : state) benchmark::DoNotOptimize(processor->vtbl->process(processor, &data));
  ReportPerFrame(state, frames);
}

}  // namespace

#define VANTOR_VST3_CASES(fn)                                                        \
  BENCHMARK_CAPTURE(fn, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024); \
  BENCHMARK_CAPTURE(fn, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);    \
  BENCHMARK_CAPTURE(fn, default_mono, false, false)->Arg(64)->Arg(256)->Arg(1024)

VANTOR_VST3_CASES(Clap);
VANTOR_VST3_CASES(Vst3);
