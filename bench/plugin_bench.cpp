// Cost of Vantor's audio path, measured through the built module as a host
// runs it: nanoseconds per frame at 48 kHz (32-bit host buffers) for several
// block sizes, in the default settings and a heavy one, mono and stereo,
// direct and HiRes. The same run measures a pass-through plug-in built on the
// same framework, so a figure reads as host path plus signal path, and the
// spread of single process calls while every parameter moves in every block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/dsp/VectorMath.h"

namespace {

enum Param : clap_id {
  kThreshold = 0, kRatio, kCompensation, kAttack, kRelease, kParallel,
  kHiRes, kHpf, kSidechain, kImpetus, kAutoMakeup, kMeter, kNumParams
};

enum class Mode { kDirect, kHiResRealtime, kHiResOffline };

// The ports configurations of both plug-ins: 0 "1-1", 2 "1.2-1", 3 "2-2", 5 "2.2-2".
int ConfigIndex(bool sidechain, bool stereo) { return stereo ? (sidechain ? 5 : 3) : (sidechain ? 2 : 0); }

std::shared_ptr<clapHost::Module> LoadModule(const char* path) {
  std::string error;
  auto module = clapHost::Module::load(path, &error);
  return module;
}

struct Rig {
  clapHost::Host host;
  std::unique_ptr<clapHost::PluginInstance> plugin;
  std::unique_ptr<clapHost::AudioBuffers> buffers;
};

// An instance with ports, render mode and settings applied, activated for
// blocks of `frames` (or of up to `maxFrames`, when larger, as a host that
// declares a large maximum and then sends smaller blocks), and 32-bit buffers
// of `frames` holding a sine on every input.
bool MakeRig(benchmark::State& state, Rig& rig, const char* modulePath, const char* id, bool sidechain, bool stereo,
             uint32_t frames, Mode mode, clapHost::InputEvents* settings, uint32_t maxFrames = 0) {
  // VANTOR_BENCH_MODULE names another build of Vantor to measure (a baseline).
  static std::shared_ptr<clapHost::Module> vantor =
      LoadModule(std::getenv("VANTOR_BENCH_MODULE") ? std::getenv("VANTOR_BENCH_MODULE") : VANTOR_MODULE_PATH);
  static std::shared_ptr<clapHost::Module> passThrough = LoadModule(PASSTHROUGH_MODULE_PATH);
  const auto& module = std::string(modulePath) == VANTOR_MODULE_PATH ? vantor : passThrough;
  if (!module) {
    state.SkipWithError((std::string("cannot load ") + modulePath).c_str());
    return false;
  }
  rig.plugin = clapHost::PluginInstance::create(module, rig.host, id);
  const auto* configs = rig.plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  configs->select(rig.plugin->clap(), ConfigIndex(sidechain, stereo));
  if (mode == Mode::kHiResOffline) {
    const auto* render = rig.plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    render->set(rig.plugin->clap(), CLAP_RENDER_OFFLINE);
  }
  if (settings) rig.plugin->paramsFlush(settings, nullptr);
  rig.plugin->activate(48000.0, 1, std::max(frames, maxFrames));
  rig.plugin->startProcessing();

  const uint32_t channels = stereo ? 2 : 1;
  std::vector<uint32_t> inputs = {channels};
  if (sidechain) inputs.push_back(channels);
  rig.buffers = std::make_unique<clapHost::AudioBuffers>(inputs, std::vector<uint32_t>{channels}, frames,
                                                         clapHost::SampleSize::Float32);
  for (uint32_t port = 0; port < inputs.size(); ++port)
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < frames; ++i) rig.buffers->setInput(port, c, i, 0.5 * std::sin(0.01 * i + port + c));
  return true;
}

void ReportPerFrame(benchmark::State& state, uint32_t frames) {
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  // Seconds per frame, shown in ns by the reporter's unit scaling.
  state.counters["per_frame"] =
      benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Heavy: Detector HPF, sidechain, "All In", Impetus, Parallel and Auto Makeup.
// The signal peaks at -6 dBFS: above the threshold of these settings (so the
// compressor works all the time), below the default threshold of 0 dB.
void Vantor(benchmark::State& state, bool heavy, bool stereo, Mode mode, bool belowThreshold = false,
            uint32_t maxFrames = 0) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  clapHost::InputEvents settings;
  settings.paramValue(0, kThreshold, belowThreshold ? 1.0 : 0.6);
  settings.paramValue(0, kHiRes, mode == Mode::kHiResRealtime ? 1 : 0);
  if (heavy) {
    settings.paramValue(0, kRatio, 4);
    settings.paramValue(0, kHpf, 0.4);
    settings.paramValue(0, kSidechain, 1);
    settings.paramValue(0, kImpetus, 0.5);
    settings.paramValue(0, kParallel, 0.3);
    settings.paramValue(0, kAutoMakeup, 1);
  }
  Rig rig;
  if (!MakeRig(state, rig, VANTOR_MODULE_PATH, "com.quillmereaudio.vantor", heavy, stereo, frames, mode, &settings,
               maxFrames))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(rig.plugin->process(*rig.buffers));
  ReportPerFrame(state, frames);
}

void PassThrough(benchmark::State& state, bool sidechain, bool stereo, uint32_t maxFrames = 0) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  Rig rig;
  if (!MakeRig(state, rig, PASSTHROUGH_MODULE_PATH, "com.quillmereaudio.passthrough", sidechain, stereo, frames,
               Mode::kDirect, nullptr, maxFrames))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(rig.plugin->process(*rig.buffers));
  ReportPerFrame(state, frames);
}

void Direct(benchmark::State& s, bool heavy, bool stereo) { Vantor(s, heavy, stereo, Mode::kDirect); }
// Activated for blocks of up to 4096 frames, called with smaller ones, as
// most hosts do: what a block costs must not grow with the declared maximum.
void DirectUnderMax4096(benchmark::State& s, bool stereo) { Vantor(s, false, stereo, Mode::kDirect, false, 4096); }
void PassThroughUnderMax4096(benchmark::State& s, bool stereo) { PassThrough(s, false, stereo, 4096); }
// Default settings with the signal below the threshold: no gain reduction.
void DirectBelowThreshold(benchmark::State& s, bool stereo) { Vantor(s, false, stereo, Mode::kDirect, true); }
void HiRes2(benchmark::State& s, bool heavy, bool stereo) { Vantor(s, heavy, stereo, Mode::kHiResRealtime); }
void HiRes3(benchmark::State& s, bool heavy, bool stereo) { Vantor(s, heavy, stereo, Mode::kHiResOffline); }

// Times every call of `call` by the wall clock and by the thread's CPU clock
// (which leaves out the time the thread was preempted, on a shared machine)
// and reports the median, 99th percentile and worst call in microseconds.
// Call i is taken to repeat the work of call i - patterns: the median of one
// pattern's calls leaves out what the machine did to a few of them, so the
// worst pattern's median over the median call is the work's own spread.
template <typename Call>
void TimeEachCall(benchmark::State& state, int patterns, Call&& call) {
  std::vector<double> wall, cpu;
  wall.reserve(1 << 20);
  cpu.reserve(1 << 20);
  auto threadCpuMicros = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
  };
  for (auto _ : state) {
    const double cpuStart = threadCpuMicros();
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto stop = std::chrono::steady_clock::now();
    const double cpuStop = threadCpuMicros();
    if (wall.size() < wall.capacity()) {
      wall.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      cpu.push_back(cpuStop - cpuStart);
    }
  }
  if (wall.empty()) return;
  double worstPattern = 0.0;
  std::vector<double> samePattern;
  for (int b = 0; b < patterns; ++b) {
    samePattern.clear();
    for (size_t i = b; i < cpu.size(); i += patterns) samePattern.push_back(cpu[i]);
    if (samePattern.size() < 3) continue;
    std::nth_element(samePattern.begin(), samePattern.begin() + samePattern.size() / 2, samePattern.end());
    worstPattern = std::max(worstPattern, samePattern[samePattern.size() / 2]);
  }
  for (auto* times : {&wall, &cpu}) {
    std::sort(times->begin(), times->end());
    const std::string clock = times == &wall ? "wall_" : "cpu_";
    const double median = (*times)[times->size() / 2];
    state.counters[clock + "median_us"] = median;
    state.counters[clock + "p99_us"] = (*times)[times->size() * 99 / 100];
    state.counters[clock + "worst_us"] = times->back();
    state.counters[clock + "worst_over_median"] = times->back() / median;
    if (times == &cpu && worstPattern > 0.0) state.counters["cpu_worst_pattern_over_median"] = worstPattern / median;
  }
}

// Stereo with a stereo sidechain, 256-frame blocks, and an event for every
// parameter in every block: continuous parameters sweep back and forth at
// their own rates, switches flip. The HiRes switch is left out of the
// "direct" case and flipped every block in the "with_hires" one (a switch
// fades for 30 ms, so about every sixth block starts a switch). Reports the
// spread of single process calls (TimeEachCall); each of the 4096 event
// patterns recurs about 49 times in the direct case and 12 with HiRes.
void Automation(benchmark::State& state, bool hiResSwitches) {
  constexpr uint32_t kFrames = 256;
  constexpr int kPatterns = 4096;
  Rig rig;
  if (!MakeRig(state, rig, VANTOR_MODULE_PATH, "com.quillmereaudio.vantor", true, true, kFrames, Mode::kDirect,
               nullptr))
    return;
  // Events prepared beforehand, so the host's own allocation is not timed.
  std::vector<clapHost::InputEvents> events(kPatterns);
  for (int b = 0; b < kPatterns; ++b) {
    for (clap_id p = 0; p < kNumParams; ++p) {
      if (p == kHiRes && !hiResSwitches) continue;
      double value;
      if (p == kRatio) {
        value = b % 5;
      } else if (p == kHiRes || p == kSidechain || p == kAutoMakeup || p == kMeter) {
        value = (b + p) % 2;
      } else {
        // A triangle sweep whose period differs per parameter.
        const double period = 37.0 + 11.0 * p;
        const double phase = std::fmod(b / period, 1.0);
        value = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
      }
      events[b].paramValue(0, p, value);
    }
  }
  int block = 0;
  TimeEachCall(state, kPatterns, [&] { benchmark::DoNotOptimize(rig.plugin->process(*rig.buffers, &events[block++ % kPatterns])); });
  ReportPerFrame(state, kFrames);
}

// The same statistics for plain arithmetic of about the same duration as an
// automated call, with no memory traffic and no plug-in: what this machine
// itself adds to single calls (interrupts, other tenants), to read the
// automation figures against.
void MachineSpread(benchmark::State& state) {
  volatile double sink = 1.0;
  TimeEachCall(state, 4096, [&] {
    double x = sink;
    for (int k = 0; k < 5000; ++k) x = x * 1.0000001 + 1e-9;
    sink = x;
  });
}

#define VANTOR_CASES(fn)                                                               \
  BENCHMARK_CAPTURE(fn, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024);   \
  BENCHMARK_CAPTURE(fn, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);      \
  BENCHMARK_CAPTURE(fn, default_mono, false, false)->Arg(64)->Arg(256)->Arg(1024);    \
  BENCHMARK_CAPTURE(fn, heavy_mono, true, false)->Arg(64)->Arg(256)->Arg(1024)

BENCHMARK_CAPTURE(PassThrough, stereo, false, true)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(PassThrough, stereo_sidechain, true, true)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(PassThrough, mono, false, false)->Arg(64)->Arg(256)->Arg(1024);
VANTOR_CASES(Direct);
BENCHMARK_CAPTURE(DirectBelowThreshold, stereo, true)->Arg(256);
BENCHMARK_CAPTURE(PassThroughUnderMax4096, stereo, true)->Arg(256);
BENCHMARK_CAPTURE(DirectUnderMax4096, default_stereo, true)->Arg(256);
BENCHMARK_CAPTURE(Automation, direct, false)->Iterations(200000);
BENCHMARK_CAPTURE(Automation, with_hires, true)->Iterations(50000);
BENCHMARK(MachineSpread)->Iterations(200000);
VANTOR_CASES(HiRes2);
BENCHMARK_CAPTURE(HiRes3, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(HiRes3, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);

// The vector exp/log this CPU gets, printed in the run's context.
const bool kContext = [] {
  benchmark::AddCustomContext("vector_math", quillmere::vmath::BestKernels().name);
  return true;
}();

}  // namespace
