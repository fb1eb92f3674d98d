// vantor-soak: a long stress session with the built Vantor.clap, through the
// project's own host, as a demanding user in a busy DAW would give it.
//
//   vantor-soak [--seconds N] [--seed S] [--no-editor]
//
// Audio runs on its own thread with random block sizes and parameter events in
// every block. The main thread, every 20-500 ms, saves and restores the state,
// loads a factory preset, or re-activates at another sample rate (and honours
// the plug-in's restart requests); every few seconds it creates, shows, hides,
// rescales and destroys the editor (on $DISPLAY). It fails on a crash, on any
// call that takes over 2 s, on NaN or Inf in the output, on an allocation in
// process, on a host callback that must come from the main thread and did not,
// on resident memory that keeps growing over the second half, and on threads or
// file descriptors that the closed editor does not give back. It ends with a
// summary of what it did and what it found.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/ResidentMemory.h"
#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "tests/plugin/realtime/AllocationProbe.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vantorTest::AllocationProbe;

constexpr auto kHangLimit = 2s;
// Resident memory with the editor closed may wander by this much over the
// second half (the software GL driver keeps a little of each context it made:
// about 3 MB over 30 s of this session); a leak of an editor's worth (its
// bitmaps), or of a few kilobytes per block or per re-activation, exceeds it.
constexpr double kRssGrowthLimitMB = 8.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using clapHost::ResidentMB;

int EntriesIn(const char* directory) {
  DIR* dir = opendir(directory);
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// ---------------------------------------------------------------- failures

std::mutex gFailuresMutex;
std::vector<std::string> gFailures;

void Fail(std::string what) {
  std::lock_guard lock(gFailuresMutex);
  if (gFailures.size() < 50) gFailures.push_back(std::move(what));
}

// A call in progress on one thread, watched for hangs.
struct CallWatch {
  std::atomic<int64_t> startedNs{0};  // 0: no call in progress
  std::atomic<const char*> name{""};
  std::atomic<int64_t> longestNs{0};
  std::atomic<const char*> longestName{""};

  template <class Call>
  auto operator()(const char* what, Call call) {
    name = what;
    const int64_t start = Clock::now().time_since_epoch().count();
    startedNs = start;
    struct Done {
      CallWatch& watch;
      int64_t start;
      ~Done() {
        const int64_t took = Clock::now().time_since_epoch().count() - start;
        watch.startedNs = 0;
        if (took > watch.longestNs) {
          watch.longestNs = took;
          watch.longestName = watch.name.load();
        }
        if (std::chrono::nanoseconds(took) > kHangLimit) Fail(std::string("call took over 2 s: ") + watch.name.load());
      }
    } done{*this, start};
    return call();
  }
};

CallWatch gMainCalls, gAudioCalls;

// Ends the process when a call does not return: a hang cannot be reported later.
void Watchdog(std::atomic<bool>& stop) {
  while (!stop) {
    std::this_thread::sleep_for(100ms);
    const int64_t now = Clock::now().time_since_epoch().count();
    for (CallWatch* watch : {&gMainCalls, &gAudioCalls}) {
      const int64_t started = watch->startedNs;
      if (started && std::chrono::nanoseconds(now - started) > kHangLimit + 1s) {
        std::fprintf(stderr, "vantor-soak: FAIL: hang in %s on the %s thread\n", watch->name.load(),
                     watch == &gMainCalls ? "main" : "audio");
        std::fflush(stderr);
        _exit(3);
      }
    }
  }
}

// ---------------------------------------------------------------- host callbacks on the main thread

// The host functions that CLAP allows on the main thread only: each is wrapped
// to count calls from any other thread, then does what the host always does.
clapHost::Host* gHost = nullptr;
std::atomic<long> gWrongThread{0};
std::mutex gWrongThreadMutex;
std::string gWrongThreadFirst;

void WrongThreadUnlessMain(const char* what) {
  if (gHost->isMainThread()) return;
  if (gWrongThread++ == 0) {
    std::lock_guard lock(gWrongThreadMutex);
    gWrongThreadFirst = what;
  }
}

struct OriginalTables {
  clap_host_latency_t latency;
  clap_host_params_t params;
  clap_host_state_t state;
  clap_host_preset_load_t presetLoad;
  clap_host_track_info_t trackInfo;
  clap_host_audio_ports_t audioPorts;
} gOriginal;

void InstallThreadChecks(clapHost::Host& host) {
  gHost = &host;
  gOriginal = {host.latencyTable, host.paramsTable, host.stateTable, host.presetLoadTable, host.trackInfoTable,
               host.audioPortsTable};
  host.latencyTable.changed = [](const clap_host_t* h) {
    WrongThreadUnlessMain("latency.changed");
    gOriginal.latency.changed(h);
  };
  host.paramsTable.rescan = [](const clap_host_t* h, clap_param_rescan_flags flags) {
    WrongThreadUnlessMain("params.rescan");
    gOriginal.params.rescan(h, flags);
  };
  host.paramsTable.clear = [](const clap_host_t* h, clap_id id, clap_param_clear_flags flags) {
    WrongThreadUnlessMain("params.clear");
    gOriginal.params.clear(h, id, flags);
  };
  host.stateTable.mark_dirty = [](const clap_host_t* h) {
    WrongThreadUnlessMain("state.mark_dirty");
    gOriginal.state.mark_dirty(h);
  };
  host.presetLoadTable.on_error = [](const clap_host_t* h, uint32_t kind, const char* location, const char* key,
                                     int32_t osError, const char* msg) {
    WrongThreadUnlessMain("preset-load.on_error");
    gOriginal.presetLoad.on_error(h, kind, location, key, osError, msg);
  };
  host.presetLoadTable.loaded = [](const clap_host_t* h, uint32_t kind, const char* location, const char* key) {
    WrongThreadUnlessMain("preset-load.loaded");
    gOriginal.presetLoad.loaded(h, kind, location, key);
  };
  host.trackInfoTable.get = [](const clap_host_t* h, clap_track_info_t* info) {
    WrongThreadUnlessMain("track-info.get");
    return gOriginal.trackInfo.get(h, info);
  };
  host.audioPortsTable.rescan = [](const clap_host_t* h, uint32_t flags) {
    WrongThreadUnlessMain("audio-ports.rescan");
    gOriginal.audioPorts.rescan(h, flags);
  };
}

// ---------------------------------------------------------------- audio thread

struct Options {
  double seconds = 60.0;
  unsigned seed = 0;
  bool editor = true;
};

struct ParamRange {
  clap_id id;
  double min, max;
  bool stepped;
};

// Runs process with random block sizes and parameter events; parks on request
// so that the main thread can re-activate.
class AudioThread {
 public:
  AudioThread(clapHost::PluginInstance& plugin, std::vector<ParamRange> params, unsigned seed)
      : mPlugin(plugin), mParams(std::move(params)), mRandom(seed) {}

  void Start(uint32_t maxFrames) {
    mMaxFrames = maxFrames;
    mStop = false;
    mThread = std::thread([this] { Run(); });
  }
  // Stops processing and joins.
  void Stop() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
  }

  long blocks = 0, events = 0, nonFinite = 0, allocations = 0, locks = 0;
  uint32_t smallest = UINT32_MAX, largest = 0;

 private:
  void Run() {
    clapHost::AudioBuffers buffers({2, 2}, {2}, mMaxFrames);
    clapHost::InputEvents in;
    clapHost::OutputEvents out;
    std::uniform_int_distribution<uint32_t> frames(1, mMaxFrames);
    std::uniform_int_distribution<size_t> which(0, mParams.size() - 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (!gAudioCalls("start_processing", [&] { return mPlugin.startProcessing(); })) Fail("start_processing refused");
    double phase = 0.0;
    while (!mStop) {
      const uint32_t n = frames(mRandom);
      const double level = unit(mRandom) < 0.05 ? 4.0 : unit(mRandom);  // now and then far above full scale
      for (uint32_t i = 0; i < n; ++i) {
        phase += 0.031;
        const double x = level * std::sin(phase);
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, -x);
        buffers.setInput(1, 0, i, 0.5 * x);
        buffers.setInput(1, 1, i, 0.5 * x);
      }
      in.clear();
      out.clear();
      const int count = std::uniform_int_distribution<int>(1, 3)(mRandom);
      // A host delivers events in time order.
      uint32_t time = 0;
      for (int e = 0; e < count; ++e) {
        time = std::min(n - 1, time + uint32_t(unit(mRandom) * double(n) / 3.0));
        const ParamRange& p = mParams[which(mRandom)];
        double value = p.min + unit(mRandom) * (p.max - p.min);
        if (p.stepped) value = std::round(value);
        in.paramValue(time, p.id, value);
      }
      events += count;
      clap_process_t process{};
      process.steady_time = -1;
      process.frames_count = n;
      process.audio_inputs = buffers.inputs();
      process.audio_outputs = buffers.outputs();
      process.audio_inputs_count = buffers.inputCount();
      process.audio_outputs_count = buffers.outputCount();
      process.in_events = in.clap();
      process.out_events = out.clap();
      AllocationProbe::Start();
      gAudioCalls("process", [&] { return mPlugin.process(process); });
      AllocationProbe::Stop();
      allocations += AllocationProbe::Allocations();
      locks += AllocationProbe::Locks();
      for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < n; ++i) nonFinite += !std::isfinite(buffers.output(0, c, i));
      }
      ++blocks;
      smallest = std::min(smallest, n);
      largest = std::max(largest, n);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    gAudioCalls("stop_processing", [&] {
      mPlugin.stopProcessing();
      return 0;
    });
  }

  clapHost::PluginInstance& mPlugin;
  std::vector<ParamRange> mParams;
  std::mt19937 mRandom;
  uint32_t mMaxFrames = 256;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

// ---------------------------------------------------------------- the session

class Session {
 public:
  explicit Session(const Options& options) : mOptions(options), mRandom(options.seed) {}

  int Run() {
    std::string error;
    mModule = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
    if (!mModule) return Abort("cannot load the module: " + error);
    InstallThreadChecks(mHost);
    mPlugin = clapHost::PluginInstance::create(mModule, mHost, "com.quillmereaudio.vantor", &error);
    if (!mPlugin) return Abort("cannot create the plug-in: " + error);
    mGui = mPlugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    mPresets = mPlugin->extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    const auto* configs = mPlugin->extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    // Stereo with a stereo sidechain, the busiest of the channel layouts.
    if (configs) gMainCalls("audio-ports-config.select", [&] { return configs->select(mPlugin->clap(), 5); });
    for (uint32_t i = 0; i < mPlugin->paramCount(); ++i) {
      if (auto info = mPlugin->paramInfo(i)) {
        mParams.push_back({info->id, info->min_value, info->max_value, (info->flags & CLAP_PARAM_IS_STEPPED) != 0});
      }
    }
    if (mParams.empty()) return Abort("the plug-in has no parameters");
    if (mOptions.editor && !OpenHostWindow()) return Abort("no X display for the editor (set DISPLAY or use --no-editor)");

    if (!Activate(48000.0, 512)) return Abort("activate refused");
    mBaselineThreads = EntriesIn("/proc/self/task");
    mBaselineFds = EntriesIn("/proc/self/fd");

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mOptions.seconds));
    auto nextAction = start;
    auto nextEditorStep = start + 500ms;
    auto nextRssSample = start;
    while (Clock::now() < end) {
      const auto now = Clock::now();
      if (mHost.takeCallbackRequest()) {
        gMainCalls("on_main_thread", [&] {
          mPlugin->clap()->on_main_thread(mPlugin->clap());
          return 0;
        });
        ++mCallbacks;
      }
      HonourRestartRequests();
      if (now >= nextAction) {
        MainThreadAction();
        nextAction = now + std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 500)(mRandom));
      }
      if (!mEditorCreated && now >= nextRssSample) {
        SampleResidentMemory(Seconds(now - start) / Seconds(end - start));
        nextRssSample = now + 250ms;
      }
      if (mOptions.editor && now >= nextEditorStep) {
        EditorStep();
        nextEditorStep = now + std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 1500)(mRandom));
      }
      std::this_thread::sleep_for(5ms);
    }
    if (mEditorCreated) DestroyEditor();
    Deactivate();
    mPlugin.reset();
    mModule.reset();
    if (mDisplay) {
      XDestroyWindow(mDisplay, mParent);
      XCloseDisplay(mDisplay);
    }
    return Summary(Seconds(Clock::now() - start));
  }

 private:
  int Abort(const std::string& why) {
    std::fprintf(stderr, "vantor-soak: cannot run: %s\n", why.c_str());
    return 2;
  }

  bool OpenHostWindow() {
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay) return false;
    mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1600, 700, 0, 0, 0);
    XMapWindow(mDisplay, mParent);
    XSync(mDisplay, False);
    return true;
  }

  bool Activate(double rate, uint32_t maxFrames) {
    const bool ok = gMainCalls("activate", [&] { return mPlugin->activate(rate, 1, maxFrames); });
    if (!ok) return false;
    mAudio = std::make_unique<AudioThread>(*mPlugin, mParams, mRandom());
    mAudio->Start(maxFrames);
    return true;
  }

  void Deactivate() {
    if (!mAudio) return;
    mAudio->Stop();
    mBlocks += mAudio->blocks;
    mEvents += mAudio->events;
    mNonFinite += mAudio->nonFinite;
    mAllocations += mAudio->allocations;
    mLocks += mAudio->locks;
    mSmallest = std::min(mSmallest, mAudio->smallest);
    mLargest = std::max(mLargest, mAudio->largest);
    mAudio.reset();
    gMainCalls("deactivate", [&] {
      mPlugin->deactivate();
      return 0;
    });
  }

  void Reactivate(double rate) {
    static constexpr uint32_t kMaxFrames[] = {32, 256, 512, 1024, 4096};
    Deactivate();
    const uint32_t maxFrames = kMaxFrames[std::uniform_int_distribution<size_t>(0, std::size(kMaxFrames) - 1)(mRandom)];
    if (!Activate(rate, maxFrames)) Fail("activate refused at " + std::to_string(rate) + " Hz");
    mRate = rate;
    ++mReactivations;
  }

  // The host's CallLog is read and emptied here so that it does not grow.
  void HonourRestartRequests() {
    const size_t restarts = mHost.calls().count("request_restart");
    mHost.calls().clear();
    if (restarts == 0) return;
    mRestartRequests += long(restarts);
    Reactivate(mRate);
  }

  void MainThreadAction() {
    static constexpr double kRates[] = {22050, 44100, 48000, 88200, 96000, 176400, 192000};
    const int action = std::uniform_int_distribution<int>(0, 9)(mRandom);
    if (action < 4) {
      std::optional<std::vector<uint8_t>> state = gMainCalls("state.save", [&] { return mPlugin->saveState(); });
      if (!state) {
        Fail("state.save failed");
        return;
      }
      if (!gMainCalls("state.load", [&] { return mPlugin->loadState(*state); })) Fail("state.load failed");
      ++mStateRoundTrips;
    } else if (action < 8) {
      if (!mPresets) return;
      const std::string key = std::to_string(std::uniform_int_distribution<int>(0, 94)(mRandom));
      const bool loaded = gMainCalls("preset-load.from_location", [&] {
        return mPresets->from_location(mPlugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key.c_str());
      });
      if (!loaded) Fail("preset " + key + " did not load");
      ++mPresetLoads;
    } else {
      Reactivate(kRates[std::uniform_int_distribution<size_t>(0, std::size(kRates) - 1)(mRandom)]);
    }
  }

  // One step of the editor's life: created and shown, then hidden and shown
  // again or rescaled, then destroyed.
  void EditorStep() {
    const clap_plugin_t* p = mPlugin->clap();
    if (!mEditorCreated) {
      static constexpr double kScales[] = {1.0, 1.0, 1.5, 2.0};
      const double scale = kScales[std::uniform_int_distribution<size_t>(0, std::size(kScales) - 1)(mRandom)];
      bool ok = gMainCalls("gui.create", [&] { return mGui->create(p, CLAP_WINDOW_API_X11, false); });
      ok = ok && gMainCalls("gui.set_scale", [&] { return mGui->set_scale(p, scale); });
      uint32_t w = 0, h = 0;
      ok = ok && gMainCalls("gui.get_size", [&] { return mGui->get_size(p, &w, &h); });
      clap_window_t window{CLAP_WINDOW_API_X11, {}};
      window.x11 = mParent;
      ok = ok && gMainCalls("gui.set_parent", [&] { return mGui->set_parent(p, &window); });
      ok = ok && gMainCalls("gui.show", [&] { return mGui->show(p); });
      if (!ok) Fail("the editor did not open");
      mEditorCreated = true;
      mEditorSteps = std::uniform_int_distribution<int>(1, 4)(mRandom);
      ++mEditorOpens;
      return;
    }
    if (mEditorSteps-- > 0) {
      if (std::uniform_int_distribution<int>(0, 1)(mRandom) == 0) {
        gMainCalls("gui.hide", [&] { return mGui->hide(p); });
        std::this_thread::sleep_for(50ms);
        gMainCalls("gui.show", [&] { return mGui->show(p); });
        ++mEditorHides;
      } else {
        const double scale = std::uniform_int_distribution<int>(0, 1)(mRandom) ? 2.0 : 1.0;
        gMainCalls("gui.set_scale", [&] { return mGui->set_scale(p, scale); });
        uint32_t w = 0, h = 0;
        if (mGui->can_resize(p) && gMainCalls("gui.get_size", [&] { return mGui->get_size(p, &w, &h); })) {
          // The host drags its window a little larger: the editor adjusts.
          uint32_t aw = w + 100, ah = h + 40;
          if (gMainCalls("gui.adjust_size", [&] { return mGui->adjust_size(p, &aw, &ah); })) {
            gMainCalls("gui.set_size", [&] { return mGui->set_size(p, aw, ah); });
          }
        }
        ++mEditorRescales;
      }
      return;
    }
    DestroyEditor();
  }

  void DestroyEditor() {
    const clap_plugin_t* p = mPlugin->clap();
    gMainCalls("gui.hide", [&] { return mGui->hide(p); });
    gMainCalls("gui.destroy", [&] {
      mGui->destroy(p);
      return 0;
    });
    mEditorCreated = false;
    // What the closed editor leaves behind: threads, descriptors, memory.
    const int threads = EntriesIn("/proc/self/task"), fds = EntriesIn("/proc/self/fd");
    if (threads > mBaselineThreads) {
      Fail("threads after closing the editor: " + std::to_string(threads) + ", before it opened " +
           std::to_string(mBaselineThreads));
    }
    if (fds > mBaselineFds) {
      Fail("file descriptors after closing the editor: " + std::to_string(fds) + ", before it opened " +
           std::to_string(mBaselineFds));
    }
    mMaxThreadsAfterClose = std::max(mMaxThreadsAfterClose, threads);
    mMaxFdsAfterClose = std::max(mMaxFdsAfterClose, fds);
  }

  // Resident memory while the editor is closed, with the allocator's free
  // memory handed back first, so that what is sampled is memory in use. The
  // least of the samples around the middle of the run and of those at its end
  // are compared: a leak lifts every sample, passing peaks lift only some.
  void SampleResidentMemory(double progress) {
    malloc_trim(0);
    const double rss = ResidentMB();
    if (progress >= 0.45 && progress < 0.55) mMiddleRss = mMiddleRss == 0.0 ? rss : std::min(mMiddleRss, rss);
    if (progress >= 0.9) mEndRss = mEndRss == 0.0 ? rss : std::min(mEndRss, rss);
  }

  int Summary(double seconds) {
    if (mNonFinite) Fail(std::to_string(mNonFinite) + " output samples were NaN or Inf");
    if (mAllocations) Fail(std::to_string(mAllocations) + " allocations in process");
    if (gWrongThread) Fail(std::to_string(gWrongThread.load()) + " main-thread host calls from another thread, first " + gWrongThreadFirst);
    const double growth = mMiddleRss > 0.0 && mEndRss > 0.0 ? mEndRss - mMiddleRss : 0.0;
    if (growth > kRssGrowthLimitMB) {
      Fail("resident memory with the editor closed grew by " + std::to_string(growth) + " MB over the second half");
    }
    std::printf("vantor-soak: %.1f s, seed %u\n", seconds, mOptions.seed);
    std::printf("  audio: %ld blocks of %u..%u frames, %ld parameter events, %ld allocations and %ld locks in process, "
                "%ld non-finite samples\n",
                mBlocks, mSmallest == UINT32_MAX ? 0 : mSmallest, mLargest, mEvents, mAllocations, mLocks, mNonFinite);
    std::printf("  main thread: %ld state round trips, %ld preset loads, %ld re-activations, %ld restart requests, "
                "%ld callbacks\n",
                mStateRoundTrips, mPresetLoads, mReactivations, mRestartRequests, mCallbacks);
    if (mOptions.editor) {
      std::printf("  editor: %ld opened and destroyed, %ld hidden and shown, %ld rescaled\n", mEditorOpens, mEditorHides,
                  mEditorRescales);
      std::printf("  closed editor: at most %d threads (before it opened %d), %d descriptors (before %d)\n",
                  mMaxThreadsAfterClose, mBaselineThreads, mMaxFdsAfterClose, mBaselineFds);
    }
    std::printf("  resident memory, editor closed: %.1f MB in the middle of the run, %.1f MB at its end\n", mMiddleRss,
                mEndRss);
    std::printf("  longest calls: main %.1f ms (%s), audio %.1f ms (%s)\n", double(gMainCalls.longestNs) / 1e6,
                gMainCalls.longestName.load(), double(gAudioCalls.longestNs) / 1e6, gAudioCalls.longestName.load());
    std::printf("  wrong-thread host calls: %ld\n", gWrongThread.load());
    std::lock_guard lock(gFailuresMutex);
    for (const std::string& failure : gFailures) std::printf("  FAIL: %s\n", failure.c_str());
    std::printf("vantor-soak: %s\n", gFailures.empty() ? "PASS" : "FAIL");
    return gFailures.empty() ? 0 : 1;
  }

  Options mOptions;
  std::mt19937 mRandom;
  clapHost::Host mHost;
  std::shared_ptr<clapHost::Module> mModule;
  std::unique_ptr<clapHost::PluginInstance> mPlugin;
  const clap_plugin_gui_t* mGui = nullptr;
  const clap_plugin_preset_load_t* mPresets = nullptr;
  std::vector<ParamRange> mParams;
  std::unique_ptr<AudioThread> mAudio;
  double mRate = 48000.0;
  Display* mDisplay = nullptr;
  Window mParent = 0;
  bool mEditorCreated = false;
  int mEditorSteps = 0;
  int mBaselineThreads = 0, mBaselineFds = 0, mMaxThreadsAfterClose = 0, mMaxFdsAfterClose = 0;
  double mMiddleRss = 0.0, mEndRss = 0.0;
  long mBlocks = 0, mEvents = 0, mNonFinite = 0, mAllocations = 0, mLocks = 0;
  uint32_t mSmallest = UINT32_MAX, mLargest = 0;
  long mStateRoundTrips = 0, mPresetLoads = 0, mReactivations = 0, mRestartRequests = 0, mCallbacks = 0;
  long mEditorOpens = 0, mEditorHides = 0, mEditorRescales = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.seed = unsigned(std::random_device{}());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      options.seconds = std::atof(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--no-editor") {
      options.editor = false;
    } else {
      std::fprintf(stderr, "usage: vantor-soak [--seconds N] [--seed S] [--no-editor]\n");
      return 2;
    }
  }
  // The editor's preference file goes to a folder of this run's own.
  const auto prefs = std::filesystem::temp_directory_path() / ("vantor-soak-" + std::to_string(::getpid()));
  setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
  std::atomic<bool> stopWatchdog{false};
  std::thread watchdog(Watchdog, std::ref(stopWatchdog));
  const int status = Session(options).Run();
  stopWatchdog = true;
  watchdog.join();
  std::filesystem::remove_all(prefs);
  return status;
}
