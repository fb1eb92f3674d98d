// Cost of the VST3 edition per frame beside the CLAP edition, same settings,
// same signal, same blocks: the VST3 bundle loaded by the project's VST3 host
// and run as a VST3 host runs it (an empty parameter-change list each block),
// the CLAP module through the project's CLAP host. The difference is what the
// VST3 door adds (the change list, the channel pointers, the latency read).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/EditionBench.h"
#include "host/vst3/HostObjects.h"
#include "host/vst3/Plugin.h"

namespace {

using namespace trellis::vst3;
using editionBench::ReportPerFrame;
using editionBench::Settings;
using editionBench::Signal;

// The VST3 edition always runs the configurations with a sidechain port.
void Clap(benchmark::State& state, bool heavy, bool stereo) {
  editionBench::RunClap(state, stereo ? 5 : 1, heavy, stereo, heavy);
}

void Vst3(benchmark::State& state, bool heavy, bool stereo) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  static auto module = vst3Host::Module::Load(VANTOR_VST3_BUNDLE_DIR);
  if (!module) return state.SkipWithError("cannot load Vantor.vst3");
  auto plugin = vst3Host::Plugin::Create(module);
  if (!plugin) return state.SkipWithError("cannot create the plug-in");
  for (const editionBench::Setting& s : Settings(heavy))
    plugin->controller()->vtbl->setParamNormalized(plugin->controller(), s.index, s.normalized);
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
