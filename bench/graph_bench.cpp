// What the editor's graph costs, at 100 % and 200 %:
//
// - BM_GraphFrame: one frame of the open graph while audio plays, offscreen
//   with the built artwork: a new slice arrives in a full history (5 s), the
//   history scrolls and the live dot moves, and the dirty controls are drawn
//   (the panel's history and transfer windows). Time per frame; the graph
//   draws about 30 of them a second while audio plays.
// - BM_GraphWhilePlaying: through the built module and the project's host on
//   a real X server, as editor_memory_bench measures the editor: audio runs
//   on its own thread (a swelling, compressed program), the editor is open,
//   and the CPU of the whole process is taken over 3 s with the graph closed
//   and then open (opened from the host's menu). graph_adds_cpu_pct is the
//   difference: what the open graph adds while everything moves;
//   editor_graph_closed_cpu_pct is the editor with the graph closed over no
//   editor (VANTOR_BENCH_MODULE=<a build without the graph> gives the same
//   figure for it, so the closed graph's cost is the difference).
//
// - BM_GraphOpeningFrame: the editor's first frame with and without the
//   graph open (offscreen): what the graph adds to opening.
//
// One iteration per run of BM_GraphWhilePlaying; each counter is a single
// measurement. Run one scale per process for a cold start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/editor/EditorLayout.h"
#include "plugin/editor/GraphPanel.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/GraphTestSupport.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using namespace editortest;

float ScaleOf(const benchmark::State& state) { return float(state.range(0)) / 100.f; }

// ---------------------------------------------------------------- one frame

void BM_GraphFrame(benchmark::State& state) {
  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  if (!resources.ok) {
    state.SkipWithError("no resource folder");
    return;
  }
  TestEditorDelegate delegate;
  TestGraphSource source;
  source.shown = true;
  source.curve = quillmere::TransferCurve::For(-24.0, 8.0, false, 0.0, 0.0, false);
  const float scale = ScaleOf(state);
  delegate.SetMakeGraphicsFunc([&]() -> IGfxContext* {
    return new OffscreenGraphics(delegate, quillmere::editor::kEditorWidthPt, quillmere::editor::EditorHeightPt(true),
                                 scale);
  });
  delegate.SetLayoutFunc([&](IGfxContext* g) { quillmere::editor::LayoutEditor(*g, 0, &source, true); });
  delegate.OpenWindow(nullptr);
  auto* graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  graphics->DrawAll();

  // A program whose levels swell and fall and that is compressed in bursts:
  // every column of the history has something to draw.
  uint64_t block = 0;
  const auto addBlock = [&] {
    const double t = double(block++) * 256.0 / 48000.0;
    const double inDb = -30.0 + 24.0 * (0.5 - 0.5 * std::cos(2.0 * M_PI * t / 1.7)) + 4.0 * std::sin(t * 37.0);
    const double reduction = source.curve.ReductionDb(inDb);
    const auto linear = [](double db) { return std::pow(10.0, db / 20.0); };
    source.history.Add(reduction, 256, {linear(inDb), linear(inDb), linear(inDb + reduction)});
  };
  for (int i = 0; i < int(6.0 * 48000.0 / 256.0); ++i) addBlock();
  graphics->DrawDirty();
  // At 48 kHz and blocks of 256, about six blocks arrive per graph frame.
  // The graph draws at most every kGraphFrameMs: each iteration is one such
  // frame, the wait between them not counted.
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(int(quillmere::editor::kGraphFrameMs) + 1));
    for (int i = 0; i < 6; ++i) addBlock();
    state.ResumeTiming();
    benchmark::DoNotOptimize(graphics->DrawDirty());
  }
  delegate.CloseWindow();
}
BENCHMARK(BM_GraphFrame)->Arg(100)->Arg(200)->Iterations(150)->Unit(benchmark::kMicrosecond);

// The editor's first frame with the graph open, against the same editor
// without it (Arg 0): the whole face and panel drawn, the graph's pictures
// made anew, a full history in it. What opening with the graph adds to the
// time to the first frame.
void BM_GraphOpeningFrame(benchmark::State& state) {
  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  if (!resources.ok) {
    state.SkipWithError("no resource folder");
    return;
  }
  const bool shown = state.range(1) != 0;
  TestEditorDelegate delegate;
  TestGraphSource source;
  source.shown = shown;
  source.curve = quillmere::TransferCurve::For(-24.0, 8.0, false, 0.0, 0.0, false);
  for (int i = 0; i < int(10.0 * 48000.0 / 256.0); ++i) {
    const double inDb = -30.0 + 24.0 * std::fabs(std::sin(i * 0.01));
    const double reduction = source.curve.ReductionDb(inDb);
    source.history.Add(reduction, 256, {std::pow(10.0, inDb / 20.0), std::pow(10.0, inDb / 20.0),
                                        std::pow(10.0, (inDb + reduction) / 20.0)});
  }
  const float scale = ScaleOf(state);
  delegate.SetMakeGraphicsFunc([&]() -> IGfxContext* {
    return new OffscreenGraphics(delegate, quillmere::editor::kEditorWidthPt, quillmere::editor::EditorHeightPt(shown),
                                 scale);
  });
  delegate.SetLayoutFunc([&](IGfxContext* g) { quillmere::editor::LayoutEditor(*g, 0, &source, shown); });
  delegate.OpenWindow(nullptr);
  auto* graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  graphics->DrawAll();
  for (auto _ : state) {
    graphics->ForAllControlsFunc([](IControl* c) { c->OnRescale(); });  // the graph's pictures made anew
    graphics->DrawAll();
  }
  delegate.CloseWindow();
}
BENCHMARK(BM_GraphOpeningFrame)
    ->ArgsProduct({{100, 200}, {0, 1}})
    ->ArgNames({"scale", "graph"})
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- through the module

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double CpuPercentOver(std::chrono::milliseconds window) {
  const double start = ProcessCpuMs();
  std::this_thread::sleep_for(window);
  return (ProcessCpuMs() - start) / double(window.count()) * 100.0;
}

// Audio on its own thread as in a host, in blocks of 256 at 48 kHz paced
// about as a sound card paces them: a sawtooth swelling between about -50
// and -6 dBFS twice a second, compressed from -30 dB on.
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

bool PerformGlobal(clapHost::PluginInstance& plugin, clap_id action) {
  const auto* menu = plugin.extension<clap_plugin_context_menu_t>(CLAP_EXT_CONTEXT_MENU);
  const clap_context_menu_target_t global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
  return menu && menu->perform(plugin.clap(), &global, action);
}

void BM_GraphWhilePlaying(benchmark::State& state) {
  const double scale = double(state.range(0)) / 100.0;
  const auto prefs = std::filesystem::temp_directory_path() / ("vantor-graph-bench-" + std::to_string(::getpid()));
  setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no X display");
    return;
  }
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1600, 900, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  clapHost::Host host;
  std::string error;
  // VANTOR_BENCH_MODULE names another build of Vantor to measure (a baseline
  // without the graph measures its editor alone).
  const char* modulePath = std::getenv("VANTOR_BENCH_MODULE") ? std::getenv("VANTOR_BENCH_MODULE") : VANTOR_MODULE_PATH;
  std::shared_ptr<clapHost::Module> module = clapHost::Module::load(modulePath, &error);
  std::unique_ptr<clapHost::PluginInstance> plugin =
      module ? clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error) : nullptr;
  const auto* gui = plugin ? plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI) : nullptr;
  if (!gui || !plugin->activate(48000.0, 32, 256)) {
    state.SkipWithError(("no plug-in: " + error).c_str());
    XCloseDisplay(display);
    return;
  }
  clapHost::InputEvents settings;
  settings.paramValue(0, 0, 30.0 / 60.0);  // Threshold -30 dB
  settings.paramValue(0, 1, 1.0);          // 8:1
  plugin->paramsFlush(&settings, nullptr);

  constexpr auto kWindow = 3000ms;
  double noEditor = 0, graphClosed = 0, graphOpen = 0;
  bool opened = false;
  for (auto _ : state) {
    AudioThread audio(*plugin);
    std::this_thread::sleep_for(300ms);
    noEditor = CpuPercentOver(kWindow);

    clap_window_t window{CLAP_WINDOW_API_X11, {}};
    window.x11 = parent;
    uint32_t w = 0, h = 0;
    if (!gui->create(plugin->clap(), CLAP_WINDOW_API_X11, false) || !gui->set_scale(plugin->clap(), scale) ||
        !gui->get_size(plugin->clap(), &w, &h) || !gui->set_parent(plugin->clap(), &window) ||
        !gui->show(plugin->clap())) {
      state.SkipWithError("the editor did not open");
      break;
    }
    std::this_thread::sleep_for(500ms);
    graphClosed = CpuPercentOver(kWindow);
    opened = PerformGlobal(*plugin, 5);
    if (opened) {
      std::this_thread::sleep_for(500ms);
      graphOpen = CpuPercentOver(kWindow);
      PerformGlobal(*plugin, 6);
    }
    gui->hide(plugin->clap());
    gui->destroy(plugin->clap());
  }
  state.counters["no_editor_cpu_pct"] = noEditor;
  state.counters["editor_graph_closed_cpu_pct"] = graphClosed - noEditor;
  if (opened) state.counters["graph_adds_cpu_pct"] = graphOpen - graphClosed;

  plugin.reset();
  module.reset();
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
  std::filesystem::remove_all(prefs);
}
BENCHMARK(BM_GraphWhilePlaying)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
