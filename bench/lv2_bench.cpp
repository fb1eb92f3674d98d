// Cost of the LV2 edition per frame beside the CLAP edition, same settings,
// same signal, same blocks, as a host outside the project sees it: the LV2
// plug-in loaded through lilv and run through lilv's instance calls, every
// port connected again and every control input written (with the values it
// already holds) before each block, the control outputs (latency, meters)
// read after it; the CLAP module through the project's host in the
// configuration the LV2 edition uses, its sidechain fed as the LV2 one is.
// The difference is what the LV2 door adds. `Lv2AgainstClap` runs both in
// turn, batch by batch, so a loaded machine slows both alike.
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/EditionBench.h"

namespace {

using editionBench::ReportPerFrame;
using editionBench::Settings;
using editionBench::Signal;

constexpr const char* kStereoUri = "https://quillmere.audio/plugins/vantor";
constexpr const char* kMonoUri = "https://quillmere.audio/plugins/vantor-mono";
constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

// The system's plug-ins (a-comp) and the built bundle, not a copy of Vantor a
// user installed; VANTOR_BENCH_LV2_BUNDLE names another build's bundle (a
// baseline).
LilvWorld* World() {
  static LilvWorld* world = [] {
    const char* other = std::getenv("VANTOR_BENCH_LV2_BUNDLE");
    const std::string bundlePath = std::string(other ? other : VANTOR_LV2_BUNDLE_DIR) + "/";
    LilvWorld* w = lilv_world_new();
    LilvNode* path = lilv_new_string(w, "/usr/lib/lv2");
    lilv_world_set_option(w, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(w);
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, bundlePath.c_str());
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  return world;
}

struct Urids {
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                     auto& ids = static_cast<Urids*>(h)->ids;
                     return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                   }};
};

// One LV2 plug-in as a host outside the project runs it (Ardour, lv2bench):
// urid:map and the block length as options, optionally Ardour's inline-display
// queue_draw; every control input at its default but for the settings given,
// every audio port connected.
class Lv2Host {
 public:
  struct Options {
    uint32_t frames = 256;
    std::vector<editionBench::Setting> settings;
    bool queueDraw = false;
  };
  // Null, with the reason in `error`, when the plug-in is not there or
  // refuses to start.
  static std::unique_ptr<Lv2Host> Start(const char* uri, const Options& options, std::string& error) {
    LilvWorld* world = World();
    LilvNode* uriNode = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    lilv_node_free(uriNode);
    if (!plugin) {
      error = std::string("not installed: ") + uri;
      return nullptr;
    }
    std::unique_ptr<Lv2Host> host(new Lv2Host(options.frames));
    if (!host->Instantiate(plugin, options.queueDraw)) {
      error = std::string("instantiation failed: ") + uri;
      return nullptr;
    }
    host->ConnectAll(plugin);
    for (const editionBench::Setting& s : options.settings) host->mHostValue[s.index] = s.plain;
    lilv_instance_activate(host->mInstance);
    return host;
  }
  ~Lv2Host() {
    if (!mInstance) return;
    lilv_instance_deactivate(mInstance);
    lilv_instance_free(mInstance);
  }
  Lv2Host(const Lv2Host&) = delete;
  Lv2Host& operator=(const Lv2Host&) = delete;

  // One block, as a host's process cycle: ports connected, control inputs
  // written, run(), control outputs read.
  void Run() {
    for (const Connection& c : mConnections) lilv_instance_connect_port(mInstance, c.index, c.data);
    for (const uint32_t p : mControlInputs) mControl[p] = mHostValue[p];
    lilv_instance_run(mInstance, mFrames);
    float readBack = 0.0f;
    for (const uint32_t p : mControlOutputs) readBack += mControl[p];
    benchmark::DoNotOptimize(readBack);
  }

  LilvInstance* Instance() { return mInstance; }
  // The audio inputs in port order: for Vantor the main input's channels,
  // then the sidechain's.
  const std::vector<float*>& Inputs() const { return mInputs; }
  uint32_t OutputChannels() const { return mOutputChannels; }

 private:
  explicit Lv2Host(uint32_t frames) : mFrames(frames) {}

  bool Instantiate(const LilvPlugin* plugin, bool queueDraw) {
    static Urids urids;
    mMaxBlock = static_cast<int32_t>(mFrames);
    mOptions[0] = {LV2_OPTIONS_INSTANCE, 0, urids.map.map(&urids, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                   urids.map.map(&urids, LV2_ATOM__Int), &mMaxBlock};
    mOptions[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    const LV2_Feature mapFeature{LV2_URID__map, &urids.map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, mOptions};
    // run() then asks, a few dozen times a second of audio, whether the
    // mixer-strip picture changed.
    const LV2_Feature queueDrawFeature{kQueueDrawUri, &mQueueDraw};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, queueDraw ? &queueDrawFeature : nullptr, nullptr};
    mInstance = lilv_plugin_instantiate(plugin, 48000.0, features);
    return mInstance != nullptr;
  }

  void ConnectAll(const LilvPlugin* plugin) {
    LilvWorld* world = World();
    LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    const uint32_t nPorts = lilv_plugin_get_num_ports(plugin);
    mControl.assign(nPorts, 0.0f);
    mHostValue.assign(nPorts, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, mHostValue.data());
    for (uint32_t p = 0; p < nPorts; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      const bool input = lilv_port_is_a(plugin, port, inputClass);
      if (lilv_port_is_a(plugin, port, controlClass)) {
        if (std::isnan(mHostValue[p])) mHostValue[p] = 0.0f;
        mControl[p] = mHostValue[p];
        (input ? mControlInputs : mControlOutputs).push_back(p);
        mConnections.push_back({p, &mControl[p]});
      } else if (lilv_port_is_a(plugin, port, audioClass)) {
        float* data = mAudio.emplace_back(mFrames, 0.0f).data();
        mConnections.push_back({p, data});
        if (input)
          mInputs.push_back(data);
        else
          ++mOutputChannels;
      } else {
        mConnections.push_back({p, nullptr});
      }
    }
    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    for (const Connection& c : mConnections) lilv_instance_connect_port(mInstance, c.index, c.data);
  }

  struct Connection {
    uint32_t index;
    void* data;
  };
  struct QueueDraw {
    void* handle;
    void (*queue_draw)(void*);
  };

  const uint32_t mFrames;
  int32_t mMaxBlock = 0;
  LV2_Options_Option mOptions[2] = {};
  QueueDraw mQueueDraw{nullptr, [](void*) {}};
  LilvInstance* mInstance = nullptr;
  // What the host holds for each control port, and the ports' own floats.
  std::vector<float> mHostValue, mControl;
  std::vector<uint32_t> mControlInputs, mControlOutputs;
  std::vector<std::vector<float>> mAudio;
  std::vector<Connection> mConnections;
  std::vector<float*> mInputs;
  uint32_t mOutputChannels = 0;
};

// Vantor's LV2 edition with the settings, its inputs (main and sidechain)
// holding the signal ClapReference feeds the CLAP edition.
std::unique_ptr<Lv2Host> StartVantor(bool heavy, bool stereo, uint32_t frames, std::string& error) {
  auto host = Lv2Host::Start(stereo ? kStereoUri : kMonoUri, {frames, Settings(heavy), false}, error);
  if (!host) return nullptr;
  const uint32_t channels = host->OutputChannels();
  for (uint32_t k = 0; k < host->Inputs().size(); ++k)
    for (uint32_t i = 0; i < frames; ++i) host->Inputs()[k][i] = Signal(i, k / channels, k % channels);
  return host;
}

// The CLAP configuration each LV2 plug-in runs: 2.2-2 and 1.1-1, both with
// the sidechain port.
uint32_t ClapConfigOf(bool stereo) { return stereo ? 5 : 1; }

void Clap(benchmark::State& state, bool heavy, bool stereo) {
  editionBench::RunClap(state, ClapConfigOf(stereo), heavy, stereo, true);
}

void Lv2(benchmark::State& state, bool heavy, bool stereo) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  std::string error;
  auto lv2 = StartVantor(heavy, stereo, frames, error);
  if (!lv2) return state.SkipWithError(error.c_str());
  for (auto _ : state) lv2->Run();
  ReportPerFrame(state, frames);
}

// Both editions in one run, in turns of kBatch blocks (which goes first
// alternates), each batch timed on its own: the medians per frame, and what
// the LV2 door adds as a share of the CLAP edition's time. A batch the
// machine interrupted lands in the upper half and leaves the medians alone.
void Lv2AgainstClap(benchmark::State& state, bool heavy, bool stereo) {
  constexpr int kBatch = 16;
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  std::string error;
  auto lv2 = StartVantor(heavy, stereo, frames, error);
  if (!lv2) return state.SkipWithError(error.c_str());
  auto clap = editionBench::ClapReference::Start(ClapConfigOf(stereo), Settings(heavy), stereo ? 2 : 1, true, frames);
  if (!clap) return state.SkipWithError("cannot load Vantor.clap");
  using Clock = std::chrono::steady_clock;
  auto timeLv2 = [&] {
    const auto t0 = Clock::now();
    for (int b = 0; b < kBatch; ++b) lv2->Run();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  };
  auto timeClap = [&] {
    const auto t0 = Clock::now();
    for (int b = 0; b < kBatch; ++b) benchmark::DoNotOptimize(clap->Process());
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  };
  std::vector<double> lv2Times, clapTimes;
  bool lv2First = false;
  for (auto _ : state) {
    lv2First = !lv2First;
    if (lv2First) {
      lv2Times.push_back(timeLv2());
      clapTimes.push_back(timeClap());
    } else {
      clapTimes.push_back(timeClap());
      lv2Times.push_back(timeLv2());
    }
  }
  auto medianPerFrame = [&](std::vector<double>& t) {
    if (t.empty()) return 0.0;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2] / (double(kBatch) * frames);
  };
  const double lv2Ns = medianPerFrame(lv2Times), clapNs = medianPerFrame(clapTimes);
  state.counters["lv2_ns"] = lv2Ns;
  state.counters["clap_ns"] = clapNs;
  state.counters["lv2_adds_pct"] = clapNs > 0.0 ? 100.0 * (lv2Ns - clapNs) / clapNs : 0.0;
}

// Any LV2 plug-in as a plain host runs it: every control input at its
// default, every audio input fed, every audio output taken, on a loud varied
// program (noise bursts over a low sine) rather than a steady tone, so a
// compressor works as it does on music. Vantor and Ardour's a-comp (from
// Debian's ardour package, when installed) run through the same code.
void Lv2Program(benchmark::State& state, const char* uri, bool withQueueDraw = false) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  std::string error;
  auto host = Lv2Host::Start(uri, {frames, {}, withQueueDraw}, error);
  if (!host) return state.SkipWithError(error.c_str());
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
  uint32_t position = 0;
  for (auto _ : state) {
    // The copy costs about 0.1 ns per frame, the same for every plug-in.
    for (float* in : host->Inputs()) std::copy_n(program.begin() + position, frames, in);
    position = (position + frames) % kProgramFrames;
    host->Run();
  }
  ReportPerFrame(state, frames);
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
  constexpr uint32_t kBlock = 256;
  // Threshold (the first control of both) well under the program's level.
  std::string error;
  auto host = Lv2Host::Start(uri, {kBlock, {{0, -24.0f, 0.0, 0.0}}, true}, error);
  if (!host) return state.SkipWithError(error.c_str());
  const auto* display = static_cast<const InlineDisplay*>(
      lilv_instance_get_extension_data(host->Instance(), "http://harrisonconsoles.com/lv2/inlinedisplay#interface"));
  if (!display) return state.SkipWithError("no inline display");
  uint32_t position = 0;
  auto block = [&] {
    for (float* in : host->Inputs())
      for (uint32_t i = 0; i < kBlock; ++i)
        in[i] = ((position + i) / 2400) % 3 == 0 ? 0.9f * std::sin(0.05f * static_cast<float>(position + i)) : 0.05f;
    position += kBlock;
    host->Run();
  };
  for (int b = 0; b < 5 * 48000 / static_cast<int>(kBlock); ++b) block();
  const LV2_Handle handle = lilv_instance_get_handle(host->Instance());
  display->render(handle, width, maxHeight);
  for (auto _ : state) {
    state.PauseTiming();
    block();
    state.ResumeTiming();
    benchmark::DoNotOptimize(display->render(handle, width, maxHeight));
  }
}

}  // namespace

BENCHMARK_CAPTURE(Lv2InlineDisplay, vantor, kStereoUri)->Args({200, 100})->Args({60, 30})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lv2InlineDisplay, a_comp_stereo, "urn:ardour:a-comp#stereo")
    ->Args({200, 100})
    ->Args({60, 30})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(Lv2Program, vantor, kStereoUri)->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, vantor_queue_draw, kStereoUri, true)->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, vantor_mono, kMonoUri)->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, a_comp_stereo, "urn:ardour:a-comp#stereo")->Arg(256);
BENCHMARK_CAPTURE(Lv2Program, a_comp_mono, "urn:ardour:a-comp")->Arg(256);

#define VANTOR_LV2_CASES(fn)                                                        \
  BENCHMARK_CAPTURE(fn, default_stereo, false, true)->Arg(64)->Arg(256)->Arg(1024); \
  BENCHMARK_CAPTURE(fn, heavy_stereo, true, true)->Arg(64)->Arg(256)->Arg(1024);    \
  BENCHMARK_CAPTURE(fn, default_mono, false, false)->Arg(64)->Arg(256)->Arg(1024)

VANTOR_LV2_CASES(Lv2AgainstClap);
VANTOR_LV2_CASES(Clap);
VANTOR_LV2_CASES(Lv2);
