// What an instance costs outside its audio path, measured through the built
// module as a host drives it (48 kHz, stereo with sidechain, 32-bit buffers):
//  - Reset: one CLAP `reset` on the audio thread of a running instance;
// Activation times are CPU time of the activating thread (manual time).
//  - ActivateFirst: `activate` of the first instance in a process, which
//    designs the converter filters (each run in a child process that loads its
//    own copy of the module, so nothing is shared with earlier runs);
//  - ActivateSecond: `activate` of another instance at the same rate;
//  - IdleCpuPerInstance: CPU that activated instances use while the host
//    waits, as a share of one core per instance;
//  - RssPerInstance: resident memory that one more activated instance adds at
//    the largest host block (4096), HiRes off and on, averaged over a batch
//    (measured in a child process, after a first instance has warmed up
//    everything shared by all instances).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace {

constexpr clap_id kHiRes = 6;
constexpr double kRate = 48000.0;
constexpr const char* kPluginId = "com.quillmereaudio.vantor";

// Activation runs on the calling thread; its CPU time, unlike wall time, does
// not depend on what else the machine is doing.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs `work` in a forked child and returns the number it produced (NaN when
// the child failed).
double InChild(const std::function<double()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return NAN;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const double value = work();
    if (write(pipeFds[1], &value, sizeof value) != sizeof value) _exit(1);
    _exit(0);
  }
  close(pipeFds[1]);
  double value = NAN;
  if (read(pipeFds[0], &value, sizeof value) != sizeof value) value = NAN;
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return value;
}

struct Instance {
  Instance(const std::shared_ptr<clapHost::Module>& module, clapHost::Host& host, bool hiRes)
      : plugin(clapHost::PluginInstance::create(module, host, kPluginId)) {
    const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    configs->select(plugin->clap(), 5);  // stereo with a stereo sidechain
    clapHost::InputEvents settings;
    settings.paramValue(0, kHiRes, hiRes ? 1 : 0);
    plugin->paramsFlush(&settings, nullptr);
  }
  // A few blocks, so every buffer the audio path uses has been written.
  void Run(uint32_t frames, int blocks) {
    plugin->startProcessing();
    clapHost::AudioBuffers buffers({2, 2}, {2}, frames, clapHost::SampleSize::Float32);
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i) {
        buffers.setInput(0, c, i, 0.5 * std::sin(0.01 * i));
        buffers.setInput(1, c, i, 0.5 * std::sin(0.003 * i));
      }
    for (int b = 0; b < blocks; ++b) plugin->process(buffers);
  }
  std::unique_ptr<clapHost::PluginInstance> plugin;
};

// VANTOR_BENCH_MODULE names another build of the module to measure (e.g. an
// older one, for a before/after comparison).
std::string ModulePath() {
  const char* path = std::getenv("VANTOR_BENCH_MODULE");
  return path && *path ? path : VANTOR_MODULE_PATH;
}

std::shared_ptr<clapHost::Module> SharedModule() {
  static std::shared_ptr<clapHost::Module> module = clapHost::Module::load(ModulePath());
  return module;
}

void BM_Reset(benchmark::State& state) {
  const bool hiRes = state.range(0) != 0;
  clapHost::Host host;
  Instance instance(SharedModule(), host, hiRes);
  instance.plugin->activate(kRate, 1, 256);
  instance.Run(256, 8);
  for (auto _ : state) instance.plugin->reset();
}

void BM_ActivateFirst(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = InChild([]() -> double {
      // A private copy of the module: its statics (shared designs included)
      // start empty even if this process has loaded the module before.
      const std::string copy = "/tmp/vantor-activate-" + std::to_string(getpid()) + ".clap";
      std::filesystem::copy_file(ModulePath(), copy, std::filesystem::copy_options::overwrite_existing);
      auto module = clapHost::Module::load(copy);
      std::filesystem::remove(copy);
      if (!module) return NAN;
      clapHost::Host host;
      Instance instance(module, host, false);
      const double start = ThreadSeconds();
      instance.plugin->activate(kRate, 1, 4096);
      return ThreadSeconds() - start;
    });
    if (std::isnan(seconds)) {
      state.SkipWithError("child failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_ActivateSecond(benchmark::State& state) {
  clapHost::Host host;
  Instance first(SharedModule(), host, false);
  first.plugin->activate(kRate, 1, 4096);
  for (auto _ : state) {
    Instance next(SharedModule(), host, false);
    const double start = ThreadSeconds();
    next.plugin->activate(kRate, 1, 4096);
    state.SetIterationTime(ThreadSeconds() - start);
  }
}

void BM_RssPerInstance(benchmark::State& state) {
  const bool hiRes = state.range(0) != 0;
  constexpr int kBatch = 16;
  double perInstance = 0.0;
  for (auto _ : state) {
    perInstance = InChild([hiRes]() -> double {
      clapHost::Host host;
      auto module = SharedModule();
      if (!module) return NAN;
      Instance warm(module, host, hiRes);
      warm.plugin->activate(kRate, 1, 4096);
      warm.Run(4096, 4);
      std::vector<std::unique_ptr<Instance>> batch;
      const size_t before = ResidentBytes();
      for (int i = 0; i < kBatch; ++i) {
        batch.push_back(std::make_unique<Instance>(module, host, hiRes));
        batch.back()->plugin->activate(kRate, 1, 4096);
        batch.back()->Run(4096, 4);
      }
      return (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / kBatch;
    });
  }
  if (std::isnan(perInstance)) state.SkipWithError("child failed");
  state.counters["bytes"] = benchmark::Counter(perInstance, benchmark::Counter::kDefaults,
                                               benchmark::Counter::OneK::kIs1024);
}

// CPU time that activated instances use while the host only waits (no
// processing, no editor): 60 instances, as one per track of a large project,
// for 2 s; reported as the share of one core that each instance takes.
void BM_IdleCpuPerInstance(benchmark::State& state) {
  constexpr int kInstances = 60;
  constexpr double kSeconds = 2.0;
  double share = 0.0;
  for (auto _ : state) {
    share = InChild([]() -> double {
      clapHost::Host host;
      auto module = SharedModule();
      if (!module) return NAN;
      std::vector<std::unique_ptr<Instance>> instances;
      for (int i = 0; i < kInstances; ++i) {
        instances.push_back(std::make_unique<Instance>(module, host, false));
        instances.back()->plugin->activate(kRate, 1, 4096);
      }
      timespec start{}, stop{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
      const timespec wait{static_cast<time_t>(kSeconds), 0};
      nanosleep(&wait, nullptr);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stop);
      const double used = static_cast<double>(stop.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(stop.tv_nsec - start.tv_nsec);
      return used / kSeconds / kInstances;
    });
  }
  if (std::isnan(share)) state.SkipWithError("child failed");
  state.counters["core_percent"] = 100.0 * share;
}

}  // namespace

BENCHMARK(BM_IdleCpuPerInstance)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RssPerInstance)->ArgName("hires")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivateFirst)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivateSecond)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reset)->ArgName("hires")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
