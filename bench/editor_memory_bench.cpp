// What an open editor costs the host's process, through the built module and
// the project's host on a real X server (as on a machine without a GPU
// driver; set VANTOR_EDITOR_GLX=1 to measure GL presentation): resident
// memory with the editor open against the loaded, active plug-in alone, what
// is left after it closes, the time from the host's first clap.gui call to
// the first frame on screen, and the CPU an open editor adds while audio
// plays and the meters move.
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
#include <X11/extensions/Xdamage.h>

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

// The first rectangle the editor draws into its window.
class FirstFrameWatch {
 public:
  FirstFrameWatch(Display* display, Window parent) : mDisplay(display), mParent(parent) {
    int errorBase = 0;
    mAvailable = XDamageQueryExtension(display, &mEventBase, &errorBase);
  }
  ~FirstFrameWatch() {
    if (mDamage) XDamageDestroy(mDisplay, mDamage);
    XSync(mDisplay, False);
  }
  // Waits for the editor's window to appear in the parent and draw.
  bool Wait(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (!mDamage) Watch();
      XSync(mDisplay, False);
      while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (mDamage && event.type == mEventBase + XDamageNotify) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  bool Available() const { return mAvailable; }

 private:
  void Watch() {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, mParent, &root, &up, &children, &count)) return;
    if (count == 1) mDamage = XDamageCreate(mDisplay, children[0], XDamageReportNonEmpty);
    if (children) XFree(children);
  }

  Display* mDisplay;
  Window mParent;
  Damage mDamage = 0;
  int mEventBase = 0;
  bool mAvailable = false;
};

bool OpenEditor(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin, Window parent, double scale) {
  if (!gui->create(plugin, CLAP_WINDOW_API_X11, false) || !gui->set_scale(plugin, scale)) return false;
  uint32_t w = 0, h = 0;
  gui->get_size(plugin, &w, &h);
  clap_window_t window{CLAP_WINDOW_API_X11, {}};
  window.x11 = parent;
  return gui->set_parent(plugin, &window) && gui->show(plugin);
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
  std::shared_ptr<clapHost::Module> module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  std::unique_ptr<clapHost::PluginInstance> plugin =
      module ? clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error) : nullptr;
  const auto* gui = plugin ? plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI) : nullptr;
  if (!gui || !plugin->activate(48000.0, 32, 256)) {
    state.SkipWithError(("no plug-in: " + error).c_str());
    XCloseDisplay(display);
    return;
  }

  double closed = 0, open = 0, reopened = 0, after = 0, openMs = 0, openCpuMs = 0, openRunningCpuPct = 0;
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

    bool drawn = false;
    {
      // Gone before the editor's window is: the damage dies with the window.
      FirstFrameWatch watch(display, parent);
      const auto start = Clock::now();
      const double startCpu = ProcessCpuMs();
      drawn = OpenEditor(gui, plugin->clap(), parent, scale) && watch.Wait(3000ms);
      openMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      openCpuMs = ProcessCpuMs() - startCpu;
    }
    if (!drawn) {
      state.SkipWithError("the editor did not open and draw");
      break;
    }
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
  }
  state.counters["closed_MB"] = closed;
  state.counters["open_over_closed_MB"] = open - closed;
  state.counters["reopened_over_closed_MB"] = reopened - closed;
  state.counters["closed_again_over_closed_MB"] = after - closed;
  state.counters["open_to_first_frame_ms"] = openMs;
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
