// The editor through the VST3 view, on a real X server: embedded in the
// host's window at its size, resized by the host and by the editor (keeping
// its aspect), scaled, and a drag on a knob reaching the host as beginEdit,
// performEdit and endEdit from the run loop's timer on the host's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "host/vst3/PlugFrame.h"
#include "tests/vst3/Vst3TestSupport.h"

// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vst3Test {
namespace {

using namespace std::chrono_literals;

class Vst3View : public ::testing::Test {
 protected:
  // One connection for the suite, as the editor tests keep theirs. The
  // module stays loaded for the process, as a host keeps it: the editor's
  // graphics libraries keep caches for the module's life, which the leak
  // checker would report against an unloaded, nameless module.
  static void SetUpTestSuite() {
    display = XOpenDisplay(nullptr);
    if (!module) module = new std::shared_ptr<vst3Host::Module>(LoadBundle());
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

  // The host's main loop: its run loop's timers while waiting for `condition`.
  bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      frame.Pump();
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
    frame.Pump();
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

  static Display* display;
  static std::shared_ptr<vst3Host::Module>* module;
  Window parent = 0;
  std::unique_ptr<vst3Host::Plugin> plugin;
  vst3Host::PlugFrame frame;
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
  EXPECT_EQ(frame.timerCount(), 1u) << "the view hands its reports on from the host's run loop";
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
  EXPECT_EQ(view->vtbl->setFrame(view, nullptr), kResultOk);
  EXPECT_EQ(view->vtbl->release(view), 0u);
  EXPECT_EQ(frame.references(), 1u) << "the frame and its run loop were let go";
  // The editor can open again once the view is gone.
  IPlugView* again = controller->vtbl->createView(controller, "editor");
  ASSERT_TRUE(again);
  again->vtbl->release(again);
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
  ASSERT_EQ(view->vtbl->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(plainFrame.timerCount(), 0u);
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
