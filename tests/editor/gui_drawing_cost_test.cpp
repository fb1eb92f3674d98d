// What the editor puts on screen when nothing or only the audio changes,
// watched from outside through the X server's DAMAGE extension: every frame
// the editor presents damages the rectangles it changed in its window.
#include <gtest/gtest.h>

#include <vector>

#include "host/AudioBuffers.h"
#include "tests/editor/GuiTestFixture.h"

#include <X11/extensions/Xdamage.h>

namespace editortest {
namespace {

// Records the rectangles drawn into one window.
class DamageWatch {
 public:
  DamageWatch(Display* display, Window window) : mDisplay(display) {
    int errorBase = 0;
    int major = 1, minor = 1;
    if (!XDamageQueryExtension(display, &mEventBase, &errorBase) || !XDamageQueryVersion(display, &major, &minor)) {
      return;
    }
    mDamage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
  }
  // Sent at once: the damage dies with the window, which the plug-in's own
  // connection may destroy before this one would flush.
  ~DamageWatch() {
    if (!mDamage) return;
    XDamageDestroy(mDisplay, mDamage);
    XSync(mDisplay, False);
  }
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  bool Available() const { return mDamage != 0; }

  // The rectangles reported since the last call.
  std::vector<XRectangle> Take() {
    XSync(mDisplay, False);
    std::vector<XRectangle> rects;
    while (XPending(mDisplay) > 0) {
      XEvent event;
      XNextEvent(mDisplay, &event);
      if (event.type == mEventBase + XDamageNotify) {
        rects.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).area);
      }
    }
    return rects;
  }

  // Waits until `quiet` passes without drawing (at most `limit`).
  bool Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto lastDrawn = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      if (!Take().empty()) lastDrawn = std::chrono::steady_clock::now();
      if (std::chrono::steady_clock::now() - lastDrawn >= quiet) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  Display* mDisplay;
  Damage mDamage = 0;
  int mEventBase = 0;
};

bool Inside(const XRectangle& r, int left, int top, int right, int bottom) {
  return r.x >= left && r.y >= top && r.x + r.width <= right && r.y + r.height <= bottom;
}

class GuiDrawingCostTest : public GuiTest {
 protected:
  void OpenDrawnEditor() {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
};

TEST_F(GuiDrawingCostTest, AStillEditorDrawsNoFrame) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  DamageWatch watch(display, Child());
  if (!watch.Available()) GTEST_SKIP() << "the X server has no DAMAGE extension";
  ASSERT_TRUE(watch.Settle(300ms, 10000ms)) << "the editor keeps drawing after opening";

  std::this_thread::sleep_for(2000ms);
  EXPECT_TRUE(watch.Take().empty()) << "frames drawn with nothing changing";
}

// The meters are the only controls audio changes; the number displays follow
// parameters, which stay put here.
TEST_F(GuiDrawingCostTest, AudioRedrawsOnlyTheMeters) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  DamageWatch watch(display, Child());
  if (!watch.Available()) GTEST_SKIP() << "the X server has no DAMAGE extension";
  ASSERT_TRUE(watch.Settle(300ms, 10000ms));

  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  plugin->startProcessing();
  clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
  for (uint32_t ch = 0; ch < 2; ++ch) {
    for (uint32_t i = 0; i < 256; ++i) buffers.setInput(0, ch, i, (i / 24) % 2 ? 0.7f : -0.7f);
  }
  std::vector<XRectangle> drawn;
  const auto end = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 4; ++i) plugin->process(buffers);
    for (const XRectangle& r : watch.Take()) drawn.push_back(r);
    std::this_thread::sleep_for(10ms);
  }
  plugin->stopProcessing();
  plugin->deactivate();

  ASSERT_FALSE(drawn.empty()) << "the meters never moved";
  // Each 130 x 56 meter, with the pixel of anti-aliasing margin a repaint takes.
  constexpr int kMargin = 2;
  const auto inAMeter = [&](const XRectangle& r) {
    return Inside(r, 460 - kMargin, 50 - kMargin, 590 + kMargin, 106 + kMargin) ||
           Inside(r, 460 - kMargin, 135 - kMargin, 590 + kMargin, 191 + kMargin);
  };
  for (const XRectangle& r : drawn) {
    EXPECT_TRUE(inAMeter(r)) << "drawn outside the meters: " << r.width << " x " << r.height << " at (" << r.x
                             << ", " << r.y << ")";
  }
}

}  // namespace
}  // namespace editortest
