// What an open editor costs the host's process, through the built module and
// the project's host on a real X server (as on a machine without a GPU
// driver; set VANTOR_EDITOR_GLX=1 to measure GL presentation): resident
// memory with the editor open against the loaded, active plug-in alone, what
// is left after it closes, the time from the host's set_parent (and from
// show after a hide) to the editor's face on the host's window as a screen
// capture sees it, and the CPU an open editor adds while audio plays and the
// meters move. VANTOR_BENCH_MODULE measures another build of the module.
//
// One iteration per run: each counter is a single measurement in MB or ms.
// Run one scale per process (--benchmark_filter=.../100) for a cold start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/ResidentMemory.h"
#include "host/AudioBuffers.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using clapHost::ResidentMB;

// CPU time of every thread of the process so far: unlike the wall clock, it
// does not grow with other processes' load on a shared machine.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Audio runs on its own thread as in a host, so that the meters move: a
// sawtooth whose level swells and falls between about -50 and -6 dBFS twice a
// second, so the meters keep showing new frames as in music.
class AudioThread {
 public:
  explicit AudioThread(clapHost::PluginInstance& plugin) : mPlugin(plugin) {
    mThread = std::thread([this] { Run(); });
  }
  ~AudioThread() {
    mStop = true;
    mThread.join();
  }

 private:
  void Run() {
    clapHost::AudioBuffers buffers({2}, {2}, 256);
    mPlugin.startProcessing();
    for (uint32_t block = 0; !mStop; ++block) {
      // One swell every 0.5 s at 48 kHz.
      const double phase = double(block * 256 % 24000) / 24000.0;
      const double gain = std::pow(10.0, (-50.0 + 44.0 * (0.5 - 0.5 * std::cos(2.0 * M_PI * phase))) / 20.0);
      for (uint32_t i = 0; i < 256; ++i) {
        const double x = gain * ((block * 256 + i) % 97) / 97.0;
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, -x);
      }
      mPlugin.process(buffers);
      std::this_thread::sleep_for(5ms);
    }
    mPlugin.stopProcessing();
  }

  clapHost::PluginInstance& mPlugin;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

// What the user sees of the editor: the host's window, captured from a
// connection of its own (as a screen grab sees it) every few milliseconds
// until the editor's face is on it. A capture counts when most of the
// editor's area differs from the host window's black background, so a window
// merely mapped, or a frame half put, does not. The captures land in memory
// shared with the server, not in this process's heap, whose growth would
// count against the editor in the memory figures.
class FirstFrameWatch {
 public:
  FirstFrameWatch(Window parent, unsigned width, unsigned height)
      : mParent(parent), mWidth(width), mHeight(height), mDisplay(XOpenDisplay(nullptr)) {
    if (!mDisplay || !XShmQueryExtension(mDisplay)) return;
    const int screen = DefaultScreen(mDisplay);
    mImage = XShmCreateImage(mDisplay, DefaultVisual(mDisplay, screen), unsigned(DefaultDepth(mDisplay, screen)),
                             ZPixmap, nullptr, &mSegment, width, height);
    if (!mImage) return;
    mSegment.shmid = shmget(IPC_PRIVATE, size_t(mImage->bytes_per_line) * height, IPC_CREAT | 0600);
    if (mSegment.shmid < 0) return;
    mSegment.shmaddr = mImage->data = static_cast<char*>(shmat(mSegment.shmid, nullptr, 0));
    mSegment.readOnly = False;
    mAttached = mSegment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(mDisplay, &mSegment);
    XSync(mDisplay, False);
    shmctl(mSegment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  }
  ~FirstFrameWatch() {
    if (mThread.joinable()) mThread.join();
    if (mAttached) XShmDetach(mDisplay, &mSegment);
    if (mDisplay) XSync(mDisplay, False);
    if (mSegment.shmaddr && mSegment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(mSegment.shmaddr);
    if (mImage) {
      mImage->data = nullptr;
      XDestroyImage(mImage);
    }
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  bool Available() const { return mAttached; }
  bool ShowsEditor() { return Available() && Capture(); }

  // Starts polling; `start` is when the host's call began.
  void Start(Clock::time_point start, std::chrono::milliseconds limit) {
    mStart = start;
    mThread = std::thread([this, limit] { Poll(limit); });
  }
  // Milliseconds from `start` to the first capture that showed the editor, or
  // a negative number if none did within the limit.
  double WaitMs() {
    if (mThread.joinable()) mThread.join();
    return mFirstMs;
  }
  // CPU time the polling itself took: not the editor's.
  double PollingCpuMs() const { return mPollingCpuMs; }

 private:
  void Poll(std::chrono::milliseconds limit) {
    const auto end = mStart + limit;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    while (Clock::now() < end) {
      if (Capture()) {
        // Read when the reply is in: the pixels were on the window by then.
        mFirstMs = std::chrono::duration<double, std::milli>(Clock::now() - mStart).count();
        break;
      }
      std::this_thread::sleep_for(2ms);
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    mPollingCpuMs = double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
  }
  bool Capture() {
    if (!XShmGetImage(mDisplay, mParent, mImage, 0, 0, AllPlanes)) return false;
    size_t painted = 0;
    for (unsigned y = 0; y < mHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(mImage->data + size_t(y) * size_t(mImage->bytes_per_line));
      for (unsigned x = 0; x < mWidth; ++x) painted += (row[x] & 0xffffffu) != 0;
    }
    return painted * 2 > size_t(mWidth) * mHeight;
  }

  Window mParent;
  unsigned mWidth, mHeight;
  Display* mDisplay;
  XImage* mImage = nullptr;
  XShmSegmentInfo mSegment{};
  bool mAttached = false;
  std::thread mThread;
  Clock::time_point mStart;
  double mFirstMs = -1.0;
  double mPollingCpuMs = 0.0;
};

// VANTOR_BENCH_MODULE names another build of the module to measure (an older
// one, for a before/after comparison).
std::string ModulePath() {
  const char* path = std::getenv("VANTOR_BENCH_MODULE");
  return path && *path ? path : VANTOR_MODULE_PATH;
}

struct OpenTiming {
  double callMs = 0;        // the host's set_parent (or show) alone
  double firstFrameMs = -1; // from that call to the face on the host's window
  double cpuMs = 0;         // CPU of the whole process meanwhile, polling left out
};

// Times `call` (the host's set_parent or show) and the editor's first frame
// on `parent` after it.
template <typename Call>
OpenTiming TimeToFirstFrame(Window parent, unsigned width, unsigned height, Call&& call) {
  OpenTiming timing;
  FirstFrameWatch watch(parent, width, height);
  if (!watch.Available()) return timing;
  const auto start = Clock::now();
  const double startCpu = ProcessCpuMs();
  watch.Start(start, 3000ms);
  if (!call()) {
    watch.WaitMs();
    return timing;
  }
  timing.callMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  timing.firstFrameMs = watch.WaitMs();
  timing.cpuMs = ProcessCpuMs() - startCpu - watch.PollingCpuMs();
  return timing;
}

bool CreateEditor(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin, double scale, uint32_t& w,
                  uint32_t& h) {
  if (!gui->create(plugin, CLAP_WINDOW_API_X11, false) || !gui->set_scale(plugin, scale)) return false;
  return gui->get_size(plugin, &w, &h);
}

bool SetParent(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin, Window parent) {
  clap_window_t window{CLAP_WINDOW_API_X11, {}};
  window.x11 = parent;
  return gui->set_parent(plugin, &window);
}

bool OpenEditor(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin, Window parent, double scale) {
  uint32_t w = 0, h = 0;
  return CreateEditor(gui, plugin, scale, w, h) && SetParent(gui, plugin, parent) && gui->show(plugin);
}

void CloseEditor(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin) {
  gui->hide(plugin);
  gui->destroy(plugin);
}

void BM_EditorMemory(benchmark::State& state) {
  const double scale = double(state.range(0)) / 100.0;
  const auto prefs = std::filesystem::temp_directory_path() / ("vantor-bench-prefs-" + std::to_string(::getpid()));
  setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no X display");
    return;
  }
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1600, 600, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  clapHost::Host host;
  std::string error;
  std::shared_ptr<clapHost::Module> module = clapHost::Module::load(ModulePath(), &error);
  std::unique_ptr<clapHost::PluginInstance> plugin =
      module ? clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error) : nullptr;
  const auto* gui = plugin ? plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI) : nullptr;
  if (!gui || !plugin->activate(48000.0, 32, 256)) {
    state.SkipWithError(("no plug-in: " + error).c_str());
    XCloseDisplay(display);
    return;
  }

  if (!FirstFrameWatch(parent, 1, 1).Available()) {
    state.SkipWithError("no MIT-SHM on the X server to capture the window with");
    XCloseDisplay(display);
    return;
  }

  double closed = 0, open = 0, reopened = 0, after = 0, openMs = 0, openCpuMs = 0, openRunningCpuPct = 0;
  double setParentMs = 0, showMs = 0;
  double closedRunningCpuPct = 0;
  // Long enough for the meters' few-percent cost to stand above the noise.
  constexpr auto kCpuWindow = 3000ms;
  const auto cpuPercentOver = [](std::chrono::milliseconds window) {
    const double start = ProcessCpuMs();
    std::this_thread::sleep_for(window);
    return (ProcessCpuMs() - start) / double(window.count()) * 100.0;
  };
  for (auto _ : state) {
    AudioThread audio(*plugin);
    std::this_thread::sleep_for(300ms);
    closed = ResidentMB();
    closedRunningCpuPct = cpuPercentOver(kCpuWindow);

    // The host's order: create, scale, size, set_parent, show. The clock runs
    // from set_parent, where the window is made, to the face on the screen.
    uint32_t w = 0, h = 0;
    if (!CreateEditor(gui, plugin->clap(), scale, w, h)) {
      state.SkipWithError("the editor was not created");
      break;
    }
    const OpenTiming opening = TimeToFirstFrame(parent, w, h, [&] {
      return SetParent(gui, plugin->clap(), parent) && gui->show(plugin->clap());
    });
    if (opening.firstFrameMs < 0) {
      state.SkipWithError("the editor did not open and draw");
      break;
    }
    setParentMs = opening.callMs;
    openMs = opening.firstFrameMs;
    openCpuMs = opening.cpuMs;
    std::this_thread::sleep_for(300ms);  // past the first frames
    openRunningCpuPct = cpuPercentOver(kCpuWindow);  // meters moving, frames drawn
    open = ResidentMB();
    CloseEditor(gui, plugin->clap());

    // A second round: nothing may pile up from one opening to the next.
    if (!OpenEditor(gui, plugin->clap(), parent, scale)) break;
    std::this_thread::sleep_for(700ms);
    reopened = ResidentMB();
    CloseEditor(gui, plugin->clap());
    std::this_thread::sleep_for(300ms);
    after = ResidentMB();

    // Last, so that the memory figures above see the same openings as ever:
    // hidden and shown again, with everything decoded by the opening before.
    if (!OpenEditor(gui, plugin->clap(), parent, scale)) break;
    std::this_thread::sleep_for(300ms);
    gui->hide(plugin->clap());
    FirstFrameWatch blank(parent, w, h);
    for (int i = 0; i < 100 && blank.ShowsEditor(); ++i) std::this_thread::sleep_for(5ms);
    const OpenTiming showing = TimeToFirstFrame(parent, w, h, [&] { return gui->show(plugin->clap()); });
    CloseEditor(gui, plugin->clap());
    if (showing.firstFrameMs < 0) {
      state.SkipWithError("the editor did not draw again after hide and show");
      break;
    }
    showMs = showing.firstFrameMs;
  }
  state.counters["closed_MB"] = closed;
  state.counters["open_over_closed_MB"] = open - closed;
  state.counters["reopened_over_closed_MB"] = reopened - closed;
  state.counters["closed_again_over_closed_MB"] = after - closed;
  // Milliseconds from the host's call to the editor's face on the host's
  // window, as a screen capture sees it.
  state.counters["set_parent_ms"] = setParentMs;
  state.counters["open_to_first_frame_ms"] = openMs;
  state.counters["show_to_first_frame_ms"] = showMs;
  state.counters["open_to_first_frame_cpu_ms"] = openCpuMs;
  // Audio, meters and drawing together, in % of one core; and what the open
  // editor adds to the same audio without one.
  state.counters["open_running_cpu_pct"] = openRunningCpuPct;
  state.counters["editor_while_playing_cpu_pct"] = openRunningCpuPct - closedRunningCpuPct;

  plugin.reset();
  module.reset();
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
  std::filesystem::remove_all(prefs);
}
BENCHMARK(BM_EditorMemory)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
