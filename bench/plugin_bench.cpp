// Cost of Vantor's audio path, measured through the built module as a host
// runs it: nanoseconds per frame at 48 kHz (32-bit host buffers) for several
// block sizes, in the default settings and a heavy one, mono and stereo,
// direct and HiRes. The same run measures a pass-through plug-in built on the
// same framework, so a figure reads as host path plus signal path, and the
// spread of single process calls while every parameter moves in every block.
#include <benchmark/benchmark.h>
#include <malloc.h>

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
#include "host/ResidentMemory.h"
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
// declares a large maximum and then sends smaller blocks), and host buffers
// (32-bit unless said otherwise) of `frames` holding a sine on every input.
bool MakeRig(benchmark::State& state, Rig& rig, const char* modulePath, const char* id, bool sidechain, bool stereo,
             uint32_t frames, Mode mode, clapHost::InputEvents* settings, uint32_t maxFrames = 0,
             clapHost::SampleSize sampleSize = clapHost::SampleSize::Float32) {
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
                                                         sampleSize);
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
            uint32_t maxFrames = 0, clapHost::SampleSize sampleSize = clapHost::SampleSize::Float32) {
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
               maxFrames, sampleSize))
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
// The same with 64-bit host buffers, which the plug-in reads and writes in
// place: they must cost no more than 32-bit ones, which it converts.
void Direct64(benchmark::State& s, bool heavy, bool stereo) {
  Vantor(s, heavy, stereo, Mode::kDirect, false, 0, clapHost::SampleSize::Float64);
}
// Activated for blocks of up to 4096 frames, called with smaller ones, as
// most hosts do: what a block costs must not grow with the declared maximum.
void DirectUnderMax4096(benchmark::State& s, bool stereo) { Vantor(s, false, stereo, Mode::kDirect, false, 4096); }
void PassThroughUnderMax4096(benchmark::State& s, bool stereo) { PassThrough(s, false, stereo, 4096); }
// Default settings with the signal below the threshold: no gain reduction.
void DirectBelowThreshold(benchmark::State& s, bool stereo) { Vantor(s, false, stereo, Mode::kDirect, true); }
void HiRes2(benchmark::State& s, bool heavy, bool stereo) { Vantor(s, heavy, stereo, Mode::kHiResRealtime); }
void HiRes3(benchmark::State& s, bool heavy, bool stereo) { Vantor(s, heavy, stereo, Mode::kHiResOffline); }

// What the program cases feed: silence; a quiet program, peaking near
// -26 dBFS, under the threshold of -20 dB; or loud program well over it.
enum class Level { kSilence, kQuiet, kLoud };

// One second of program at 48 kHz, read block by block: noise bursts, loud
// and soft in turn every 50 ms, over a low sine (as lv2_bench's program), so
// the compressor attacks and releases as it does on music.
const std::vector<double>& Program(Level level) {
  static const std::vector<double> loud = [] {
    std::vector<double> program(48000);
    uint32_t seed = 12345;
    for (size_t i = 0; i < program.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
      const double burst = (i / 2400) % 3 == 0 ? 0.9 : 0.1;
      program[i] = burst * noise + 0.3 * std::sin(2.0 * M_PI * 80.0 * static_cast<double>(i) / 48000.0);
    }
    return program;
  }();
  static const std::vector<double> quiet = [] {
    std::vector<double> program = loud;
    for (double& x : program) x *= 0.04;
    return program;
  }();
  static const std::vector<double> silence(loud.size(), 0.0);
  return level == Level::kLoud ? loud : level == Level::kQuiet ? quiet : silence;
}

// Copies the next `frames` of the program into every input channel, in the
// host buffers' sample size: about 0.1 ns per frame, the same for any build.
class ProgramFeed {
 public:
  ProgramFeed(Level level, clapHost::AudioBuffers& buffers, uint32_t inputChannels)
      : program_(Program(level)), buffers_(buffers), channels_(inputChannels) {}

  void Next() {
    const uint32_t frames = buffers_.frames();
    if (position_ + frames > program_.size()) position_ = 0;
    const double* from = program_.data() + position_;
    for (uint32_t c = 0; c < channels_; ++c) {
      if (double* to = buffers_.input64(0, c))
        std::copy_n(from, frames, to);
      else
        std::transform(from, from + frames, buffers_.input32(0, c), [](double x) { return static_cast<float>(x); });
    }
    position_ += frames;
  }

 private:
  const std::vector<double>& program_;
  clapHost::AudioBuffers& buffers_;
  uint32_t channels_;
  size_t position_ = 0;
};

constexpr double kThresholdMinus20Db = 40.0 / 60.0;  // normalized: -60 .. 0 dB

// Default settings but a threshold of -20 dB, stereo, 32- or 64-bit buffers:
// the direct path on a program of the given level.
void DirectProgram(benchmark::State& state, Level level, clapHost::SampleSize sampleSize) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  clapHost::InputEvents settings;
  settings.paramValue(0, kThreshold, kThresholdMinus20Db);
  Rig rig;
  if (!MakeRig(state, rig, VANTOR_MODULE_PATH, "com.quillmereaudio.vantor", false, true, frames, Mode::kDirect,
               &settings, 0, sampleSize))
    return;
  ProgramFeed feed(level, *rig.buffers, 2);
  // Half a second first, so the threshold's glide from its default is over.
  for (uint32_t done = 0; done < 24000; done += frames) {
    feed.Next();
    rig.plugin->process(*rig.buffers);
  }
  for (auto _ : state) {
    feed.Next();
    benchmark::DoNotOptimize(rig.plugin->process(*rig.buffers));
  }
  ReportPerFrame(state, frames);
}

// The loud program with 64-bit buffers processed in place, as many hosts
// do: the main input's buffers are the outputs.
void Program64InPlace(benchmark::State& state) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  clapHost::InputEvents settings;
  settings.paramValue(0, kThreshold, kThresholdMinus20Db);
  Rig rig;
  if (!MakeRig(state, rig, VANTOR_MODULE_PATH, "com.quillmereaudio.vantor", false, true, frames, Mode::kDirect,
               &settings, 0, clapHost::SampleSize::Float64))
    return;
  rig.buffers->outputPort(0).data64 = rig.buffers->inputPort(0).data64;
  ProgramFeed feed(Level::kLoud, *rig.buffers, 2);
  for (uint32_t done = 0; done < 24000; done += frames) {
    feed.Next();
    rig.plugin->process(*rig.buffers);
  }
  for (auto _ : state) {
    feed.Next();
    benchmark::DoNotOptimize(rig.plugin->process(*rig.buffers));
  }
  ReportPerFrame(state, frames);
}

void Program32(benchmark::State& s, Level level) { DirectProgram(s, level, clapHost::SampleSize::Float32); }
void Program64(benchmark::State& s, Level level) { DirectProgram(s, level, clapHost::SampleSize::Float64); }

// 64 instances in one process, as on 64 tracks, each with its own buffers
// and the loud program at -20 dB, processed one after the other per
// iteration: the total per frame of audio (all 64), and the memory the 64
// activated instances added: heap in use (exact) and resident (which can
// miss memory that earlier cases freed and these reused).
void Instances64(benchmark::State& state) {
  constexpr int kInstances = 64;
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  clapHost::InputEvents settings;
  settings.paramValue(0, kThreshold, kThresholdMinus20Db);
  auto heapMB = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
  };
  const double beforeMB = clapHost::ResidentMB();
  const double heapBeforeMB = heapMB();
  std::vector<std::unique_ptr<Rig>> rigs;
  std::vector<std::unique_ptr<ProgramFeed>> feeds;
  for (int i = 0; i < kInstances; ++i) {
    rigs.push_back(std::make_unique<Rig>());
    if (!MakeRig(state, *rigs.back(), VANTOR_MODULE_PATH, "com.quillmereaudio.vantor", false, true, frames,
                 Mode::kDirect, &settings))
      return;
    feeds.push_back(std::make_unique<ProgramFeed>(Level::kLoud, *rigs.back()->buffers, 2));
    // Each instance a little further into the program, as different
    // tracks, and past the threshold's glide.
    for (int k = 0; k < i; ++k) feeds.back()->Next();
    for (uint32_t done = 0; done < 24000; done += frames) {
      feeds.back()->Next();
      rigs.back()->plugin->process(*rigs.back()->buffers);
    }
  }
  const double addedMB = clapHost::ResidentMB() - beforeMB;
  const double heapAddedMB = heapMB() - heapBeforeMB;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      feeds[i]->Next();
      benchmark::DoNotOptimize(rigs[i]->plugin->process(*rigs[i]->buffers));
    }
  }
  ReportPerFrame(state, frames);
  state.counters["per_frame_per_instance"] = benchmark::Counter(
      double(state.iterations()) * frames * kInstances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["resident_MiB"] = addedMB;
  state.counters["heap_MiB"] = heapAddedMB;
}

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
BENCHMARK_CAPTURE(Direct64, default_stereo, false, true)->Arg(256);
BENCHMARK_CAPTURE(Direct64, heavy_stereo, true, true)->Arg(256);
BENCHMARK_CAPTURE(DirectBelowThreshold, stereo, true)->Arg(256);
BENCHMARK_CAPTURE(Program32, loud, Level::kLoud)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(Program64, loud, Level::kLoud)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(Program64InPlace)->Arg(256);
BENCHMARK_CAPTURE(Program32, quiet, Level::kQuiet)->Arg(256);
BENCHMARK_CAPTURE(Program64, quiet, Level::kQuiet)->Arg(256);
BENCHMARK_CAPTURE(Program32, silence, Level::kSilence)->Arg(256);
BENCHMARK_CAPTURE(Program64, silence, Level::kSilence)->Arg(256);
BENCHMARK(Instances64)->Arg(64);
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
