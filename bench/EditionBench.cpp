/*
 * Supplies the shared pieces of the edition benchmarks: the parameter settings, a repeatable test
 * signal, a per-frame rate report, and a CLAP instance to measure against. ClapReference::Start
 * loads the module once per process and selects the audio-ports configuration. It then flushes the
 * settings, activates the plug-in, starts processing, and fills the inputs once. RunClap then
 * times Process on those unchanged buffers.
 */
#include "bench/EditionBench.h"

#include <cmath>
#include <cstdlib>

#include "host/Events.h"
#include "host/Module.h"

namespace editionBench {

std::vector<Setting> Settings(bool heavy) {
  // Threshold at index 0: plain -24, with the normalised and CLAP values both 0.6.
  std::vector<Setting> s = {{0, -24.0f, 0.6, 0.6}};
  // "All In" is the last of five steps: 1 normalised, step 4 for CLAP.
  if (heavy)
    s.insert(s.end(), {{1, 4.0f, 1.0, 4.0},
                       {7, 86.0f, 0.4, 0.4},
                       {8, 1.0f, 1.0, 1.0},
                       {9, 50.0f, 0.5, 0.5},
                       {5, 30.0f, 0.3, 0.3},
                       {10, 1.0f, 1.0, 1.0}});
  return s;
}

float Signal(uint32_t frame, uint32_t port, uint32_t channel) {
  // Stays within ±0.5, and the port and channel shift the phase; for example, frame 0, port 1,
  // channel 0 gives 0.5·sin(1) ≈ 0.42.
  return static_cast<float>(0.5 * std::sin(0.01 * frame + port + channel));
}

void ReportPerFrame(benchmark::State& state, uint32_t frames) {
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  // Rate plus invert turns the frame count into seconds per frame: 1000 iterations of 256 frames
  // in 0.1 s gives about 0.39 µs.
  state.counters["per_frame"] =
      benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<ClapReference> ClapReference::Start(uint32_t configId, const std::vector<Setting>& settings,
                                                    uint32_t channels, bool sidechain, uint32_t frames) {
  // VANTOR_BENCH_MODULE names another build of Vantor to measure (a baseline).
  static auto module = clapHost::Module::load(std::getenv("VANTOR_BENCH_MODULE") ? std::getenv("VANTOR_BENCH_MODULE")
                                                                                  : VANTOR_MODULE_PATH);
  // The static load runs only on the first call, so after a failed load every Start returns null.
  if (!module) return nullptr;
  std::unique_ptr<ClapReference> run(new ClapReference);
  run->mPlugin = clapHost::PluginInstance::create(module, run->mHost, "com.quillmereaudio.vantor");
  if (!run->mPlugin) return nullptr;
  const auto* configs = run->mPlugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  configs->select(run->mPlugin->clap(), configId);
  clapHost::InputEvents events;
  for (const Setting& s : settings) events.paramValue(0, s.index, s.clap);
  // The settings are flushed before activation, so the first processed block already uses them.
  run->mPlugin->paramsFlush(&events, nullptr);
  run->mPlugin->activate(48000.0, 1, frames);
  run->mPlugin->startProcessing();
  std::vector<uint32_t> inputs = {channels};
  // The sidechain is a second input port with the same channel count.
  if (sidechain) inputs.push_back(channels);
  run->mBuffers = std::make_unique<clapHost::AudioBuffers>(inputs, std::vector<uint32_t>{channels}, frames,
                                                           clapHost::SampleSize::Float32);
  // The inputs are written only here, so every timed block processes the same samples.
  for (uint32_t port = 0; port < inputs.size(); ++port)
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) run->mBuffers->setInput(port, c, i, Signal(i, port, c));
  return run;
}

void RunClap(benchmark::State& state, uint32_t configId, bool heavy, bool stereo, bool sidechain) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  auto clap = ClapReference::Start(configId, Settings(heavy), stereo ? 2 : 1, sidechain, frames);
  if (!clap) return state.SkipWithError("cannot load Vantor.clap");
  for (auto _ : state) benchmark::DoNotOptimize(clap->Process());
  ReportPerFrame(state, frames);
}

}  // namespace editionBench
