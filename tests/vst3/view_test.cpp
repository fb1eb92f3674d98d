// The editor through the VST3 view, on a real X server: embedded in the
// host's window at its size, resized by the host and by the editor (keeping
// its aspect), scaled, and a drag on a knob reaching the host as beginEdit,
// performEdit and endEdit. With the host's run loop the editor runs on it,
// on the test's thread: input through the event handler on its X connection,
// frames and reports from the loop's timer, no thread of its own; without
// one, on its own display timer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "host/vst3/PlugFrame.h"
#include "tests/vst3/Vst3TestSupport.h"

// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vst3Test {
namespace {

using namespace std::chrono_literals;

class Vst3View : public ::testing::Test {
 protected:
  // One connection for the suite, as the editor tests keep theirs: an X
  // server that resets when its last client leaves (Xvfb without -noreset)
  // refuses the connections that come during the reset, so a connection
  // closed between tests, with the editor's own closed too, could leave the
  // next test without a server. The module stays loaded for the process, as
  // a host keeps it: the editor's graphics libraries keep caches for the
  // module's life, which the leak checker would report against an unloaded,
  // nameless module.
  static void SetUpTestSuite() {
    display = OpenDisplay();
    if (!module) module = new std::shared_ptr<vst3Host::Module>(LoadBundle());
  }
  // The same reset can come from the process that ran the test before this
  // one: a server that is there is waited for a moment.
  static Display* OpenDisplay() {
    if (!std::getenv("DISPLAY")) return nullptr;
    Display* opened = XOpenDisplay(nullptr);
    for (int attempt = 0; !opened && attempt < 50; ++attempt) {
      std::this_thread::sleep_for(20ms);
      opened = XOpenDisplay(nullptr);
    }
    return opened;
  }
  static void TearDownTestSuite() {
    if (display) XCloseDisplay(display);
    display = nullptr;
  }
  void SetUp() override {
    if (!display) GTEST_SKIP() << "no X server (DISPLAY)";
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1600, 600, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    plugin = MakePlugin(*module);
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    plugin.reset();
    if (display) {
      XDestroyWindow(display, parent);
      XSync(display, False);
    }
  }

  // The host's main loop: its run loop turning while waiting for `condition`.
  bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      frame.RunFor(10ms);
    }
    return condition();
  }
  std::pair<int, int> ChildSize() {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    std::pair<int, int> size{0, 0};
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, children[0], &a)) size = {a.width, a.height};
    }
    if (children) XFree(children);
    return size;
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    Eventually([] { return false; }, 40ms);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XSync(display, False);
    Eventually([] { return false; }, 40ms);
  }
  // The editor's window as the server shows it (0x00RRGGBB), empty when the
  // parent has no single child.
  std::vector<uint32_t> ChildPixels() {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    std::vector<uint32_t> pixels;
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1) {
      XWindowAttributes a{};
      XGetWindowAttributes(display, children[0], &a);
      if (XImage* image = XGetImage(display, children[0], 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
        for (int y = 0; y < a.height; ++y)
          for (int x = 0; x < a.width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffffu);
        XDestroyImage(image);
      }
    }
    if (children) XFree(children);
    return pixels;
  }
  static size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  }
  // The instance set up and processing, so its meters have levels to show.
  void StartAudio() {
    ASSERT_TRUE(plugin->Setup(48000.0, 256));
    ASSERT_TRUE(plugin->Activate(true));
    ASSERT_TRUE(plugin->Process(true));
  }
  // `blocks` blocks of 256 frames at `amplitude` (a 440 Hz sine) through the
  // instance, on this thread.
  void Play(int blocks, float amplitude) {
    vst3Test::Block32 block(2, 256);
    IAudioProcessor* processor = plugin->processor();
    for (int b = 0; b < blocks; ++b) {
      for (auto& channel : block.in)
        for (size_t i = 0; i < channel.size(); ++i)
          channel[i] = amplitude * float(std::sin(2.0 * M_PI * 440.0 * double(phase_ + i) / 48000.0));
      phase_ += 256;
      block.Wire(256);
      ASSERT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
    }
  }
  // The pointer where no editor is, so no hover changes what it shows.
  void PointerAway() {
    XTestFakeMotionEvent(display, DefaultScreen(display), 1900, 1060, CurrentTime);
    XSync(display, False);
  }

  static Display* display;
  static std::shared_ptr<vst3Host::Module>* module;
  Window parent = 0;
  std::unique_ptr<vst3Host::Plugin> plugin;
  vst3Host::PlugFrame frame;
  size_t phase_ = 0;
};

Display* Vst3View::display = nullptr;
std::shared_ptr<vst3Host::Module>* Vst3View::module = nullptr;

TEST_F(Vst3View, EmbedsResizesAndScales) {
  IEditController* controller = plugin->controller();
  EXPECT_EQ(controller->vtbl->createView(controller, "not-an-editor"), nullptr);
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  EXPECT_EQ(controller->vtbl->createView(controller, "editor"), nullptr) << "one editor at a time";
  EXPECT_EQ(view->vtbl->isPlatformTypeSupported(view, "X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->vtbl->isPlatformTypeSupported(view, "HWND"), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->vtbl->getSize(view, &size), kResultOk);
  EXPECT_EQ(size.right - size.left, 700);
  EXPECT_EQ(size.bottom - size.top, 249);

  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  EXPECT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "HWND"), kResultFalse);
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(frame.timerCount(), 1u) << "the editor draws and hands its reports on from the host's run loop";
  EXPECT_EQ(frame.handlerCount(), 1u) << "the editor takes its X events from the host's run loop";
  ASSERT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));

  // The host's resize, through checkSizeConstraint: the aspect is kept.
  EXPECT_EQ(view->vtbl->canResize(view), kResultTrue);
  ViewRect wanted{0, 0, 1400, 300};
  ASSERT_EQ(view->vtbl->checkSizeConstraint(view, &wanted), kResultTrue);
  const int w = wanted.right - wanted.left, h = wanted.bottom - wanted.top;
  EXPECT_NEAR(static_cast<double>(w) / h, 700.0 / 249.0, 0.02);
  EXPECT_LE(w, 1400);
  ASSERT_EQ(view->vtbl->onSize(view, &wanted), kResultOk);
  ASSERT_EQ(view->vtbl->getSize(view, &size), kResultOk);
  EXPECT_EQ(std::make_pair(size.right - size.left, size.bottom - size.top), std::make_pair(w, h));
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(w, h); }));
  // Smaller again.
  ViewRect smaller{0, 0, 350, 125};
  ASSERT_EQ(view->vtbl->checkSizeConstraint(view, &smaller), kResultTrue);
  ASSERT_EQ(view->vtbl->onSize(view, &smaller), kResultOk);
  EXPECT_TRUE(Eventually([&] {
    return ChildSize() == std::make_pair(smaller.right - smaller.left, smaller.bottom - smaller.top);
  }));

  // Content scale.
  void* scaleSupport = nullptr;
  ASSERT_EQ(view->vtbl->queryInterface(view, reinterpret_cast<const char*>(kIPlugViewContentScaleSupportIid.bytes),
                                       &scaleSupport),
            kResultOk);
  auto* scale = static_cast<IPlugViewContentScaleSupport*>(scaleSupport);
  EXPECT_EQ(scale->vtbl->setContentScaleFactor(scale, 0.f), kInvalidArgument);
  EXPECT_EQ(scale->vtbl->setContentScaleFactor(scale, 2.f), kResultOk);
  scale->vtbl->release(scale);
  // The host reads the scaled size and sizes its window to it.
  ASSERT_EQ(view->vtbl->getSize(view, &size), kResultOk);
  EXPECT_GT(size.right - size.left, smaller.right - smaller.left);
  EXPECT_NEAR(static_cast<double>(size.right - size.left) / (size.bottom - size.top), 700.0 / 249.0, 0.03);

  EXPECT_EQ(view->vtbl->removed(view), kResultOk);
  EXPECT_EQ(frame.timerCount(), 0u);
  EXPECT_EQ(frame.handlerCount(), 0u);
  EXPECT_EQ(view->vtbl->setFrame(view, nullptr), kResultOk);
  EXPECT_EQ(view->vtbl->release(view), 0u);
  EXPECT_EQ(frame.references(), 1u) << "the frame and its run loop were let go";
  // The editor can open again once the view is gone.
  IPlugView* again = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(again);
  again->vtbl->release(again);
}

// On the host's run loop the editor is the host's thread's alone: it opens
// with its first frame on the screen and no thread of its own, then draws
// (here: its meters, from the instance's levels) only when the loop's timer
// ticks, and leaves nothing registered once removed.
TEST_F(Vst3View, OnTheRunLoopTheEditorDrawsOnlyFromTheHostsTimer) {
  StartAudio();
  PointerAway();
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  const size_t threadsBefore = ThreadCount();
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(ThreadCount(), threadsBefore) << "no display thread beside the host's";
  ASSERT_EQ(frame.handlerCount(), 1u);
  ASSERT_EQ(frame.timerCount(), 1u);
  EXPECT_GE(frame.timerInterval(0), 16u);
  EXPECT_LE(frame.timerInterval(0), 20u);
  struct stat watched{};
  ASSERT_EQ(fstat(frame.handlerFd(0), &watched), 0);
  EXPECT_TRUE(S_ISSOCK(watched.st_mode)) << "the editor's connection to the X server";

  // The first frame is on the window before the loop has turned once.
  const std::vector<uint32_t> first = ChildPixels();
  ASSERT_EQ(first.size(), 700u * 249u);
  EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 50u) << "the face, not a blank window";

  // Levels go to the editor meanwhile (the instance's idle timer), but
  // nothing is drawn while the host's loop stands still.
  Play(60, 0.9f);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ChildPixels(), first);
  EXPECT_EQ(frame.timerCalls + frame.handlerCalls, 0u);
  // The loop turns: the meters move.
  EXPECT_TRUE(Eventually([&] {
    Play(4, 0.9f);
    return ChildPixels() != first;
  }));
  EXPECT_GT(frame.timerCalls, 0u);
  EXPECT_EQ(ThreadCount(), threadsBefore);

  EXPECT_EQ(view->vtbl->removed(view), kResultOk);
  EXPECT_EQ(frame.handlerCount(), 0u);
  EXPECT_EQ(frame.timerCount(), 0u);
  EXPECT_EQ(view->vtbl->setFrame(view, nullptr), kResultOk);
  EXPECT_EQ(view->vtbl->release(view), 0u);
  EXPECT_EQ(frame.references(), 1u);
}

// A host whose frame answers for its run loop only once the editor's window
// is wanted (at attached, not at setFrame) still gets the editor on it.
TEST_F(Vst3View, ARunLoopOfferedOnlyAtAttachedIsUsed) {
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  frame.offerRunLoop(false);
  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  frame.offerRunLoop(true);
  const size_t threadsBefore = ThreadCount();
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(frame.handlerCount(), 1u);
  EXPECT_EQ(frame.timerCount(), 1u);
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_EQ(view->vtbl->removed(view), kResultOk);
  EXPECT_EQ(frame.handlerCount() + frame.timerCount(), 0u);
  view->vtbl->setFrame(view, nullptr);
  EXPECT_EQ(view->vtbl->release(view), 0u);
  EXPECT_EQ(frame.references(), 1u);
}

// A host that takes the frame (and its run loop) away while the editor is
// open, then gives it back: the editor goes on on its own display timer in
// between, and back on the run loop after.
TEST_F(Vst3View, AFrameTakenAwayLeavesTheEditorOnItsOwnTimer) {
  StartAudio();
  PointerAway();
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  const size_t threadsOnLoop = ThreadCount();
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  ASSERT_EQ(frame.handlerCount(), 1u);

  ASSERT_EQ(view->vtbl->setFrame(view, nullptr), kResultOk);
  EXPECT_EQ(frame.handlerCount(), 0u);
  EXPECT_EQ(frame.timerCount(), 0u);
  EXPECT_EQ(frame.references(), 1u);
  EXPECT_EQ(ThreadCount(), threadsOnLoop + 1) << "the editor's display timer";
  // It draws on its own: the meters move with no loop turning.
  const std::vector<uint32_t> before = ChildPixels();
  const auto end = std::chrono::steady_clock::now() + 3s;
  bool moved = false;
  while (!moved && std::chrono::steady_clock::now() < end) {
    Play(4, 0.9f);
    std::this_thread::sleep_for(20ms);
    moved = ChildPixels() != before;
  }
  EXPECT_TRUE(moved);

  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  EXPECT_EQ(frame.handlerCount(), 1u);
  EXPECT_EQ(frame.timerCount(), 1u);
  EXPECT_EQ(ThreadCount(), threadsOnLoop);
  EXPECT_EQ(view->vtbl->removed(view), kResultOk);
  EXPECT_EQ(frame.handlerCount(), 0u);
  EXPECT_EQ(frame.timerCount(), 0u);
  view->vtbl->setFrame(view, nullptr);
  view->vtbl->release(view);
}

// Parallel's knob is centred at (366, 223) at 100 %; dragging up turns it up.
TEST_F(Vst3View, ADragReachesTheHostAsBeginPerformEnd) {
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  ASSERT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));
  Eventually([] { return false; }, 300ms);
  auto& calls = plugin->handler().calls;
  calls.clear();
  MoveTo(366, 223);
  Button(true);
  for (int step = 1; step <= 4; ++step) MoveTo(366, 223 - step * 12);
  Button(false);
  ASSERT_TRUE(Eventually([&] { return !calls.empty() && calls.back().what == "end"; }));
  EXPECT_GT(frame.handlerCalls, 0u) << "the input came through the event handler on the editor's connection";
  EXPECT_EQ(calls.front().what, "begin");
  EXPECT_EQ(calls.front().id, kParallel);
  int performs = 0;
  double last = 0.0;
  for (const auto& call : calls) {
    EXPECT_EQ(call.id, kParallel) << call.what;
    if (call.what == "perform") {
      ++performs;
      last = call.value;
    }
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.what == "begin"; }), 1);
  EXPECT_GT(performs, 1) << "the values along the drag";
  EXPECT_GT(last, 0.05) << "Parallel turned up from 0, as a normalized value";
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kParallel), last, 1e-9);
  EXPECT_EQ(view->vtbl->removed(view), kResultOk);
  view->vtbl->setFrame(view, nullptr);
  view->vtbl->release(view);
}

// Without a run loop the reports wait for the host's next main-thread call.
TEST_F(Vst3View, WithoutARunLoopReportsComeWithTheNextMainThreadCall) {
  vst3Host::PlugFrame plainFrame(false);
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->vtbl->setFrame(view, plainFrame.get()), kResultOk);
  const size_t threadsBefore = ThreadCount();
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(plainFrame.timerCount(), 0u);
  EXPECT_EQ(ThreadCount(), threadsBefore + 1) << "the editor's own display timer";
  ASSERT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));
  std::this_thread::sleep_for(300ms);
  auto& calls = plugin->handler().calls;
  calls.clear();
  MoveTo(366, 223);
  Button(true);
  MoveTo(366, 200);
  Button(false);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(calls.empty()) << "nothing from the editor's own thread";
  ASSERT_TRUE(plugin->GetState());  // a main-thread call
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().what, "begin");
  EXPECT_EQ(calls.back().what, "end");
  view->vtbl->removed(view);
  view->vtbl->setFrame(view, nullptr);
  view->vtbl->release(view);
}

// A host that terminates the plug-in before it releases the view: the editor
// closes with the instance, and the view refuses what it can no longer do.
TEST_F(Vst3View, TerminatingThePlugInClosesTheEditor) {
  IEditController* controller = plugin->controller();
  IPlugView* view = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->vtbl->setFrame(view, frame.get()), kResultOk);
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  ASSERT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));
  controller->vtbl->addRef(controller);
  plugin.reset();  // terminate and release, the view still held
  EXPECT_EQ(frame.timerCount(), 0u);
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(0, 0); })) << "the editor's window is gone";
  ViewRect size{};
  EXPECT_NE(view->vtbl->getSize(view, &size), kResultOk);
  EXPECT_NE(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  view->vtbl->removed(view);
  view->vtbl->setFrame(view, nullptr);
  view->vtbl->release(view);
  EXPECT_EQ(controller->vtbl->release(controller), 0u);
}

}  // namespace
}  // namespace vst3Test
