// The graphics context with a few recording controls on the offscreen backend:
// attachment, hit testing, capture, mouse-over, double clicks, wheel and keys,
// dirty collection and partial frames, resizing and scaling, and bitmap loading
// at the right density through the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gfx/IGfxBackend.h"
#include "gfx/IRECTList.h"
#include "tests/gfx/GfxTestSupport.h"
#include "tests/gfx/TempDir.h"

using namespace trellis::gfx;
using gfxtest::RecordingControl;
using gfxtest::Unpack;

namespace {

// A mouse event at (x, y) with the left button down unless stated otherwise; the other modifiers
// keep their defaults.
IMouseInfo Point(float x, float y, bool left = true, bool right = false, bool shift = false) {
  IMouseInfo info;
  info.x = x;
  info.y = y;
  info.ms.L = left;
  info.ms.R = right;
  info.ms.S = shift;
  return info;
}

// A left-button drag event; dX and dY are the movement since the previous event, and a drag with
// zero movement is expected not to reach the control.
IMouseInfo DragPoint(float x, float y, float dX, float dY) {
  IMouseInfo info = Point(x, y);
  info.dX = dX;
  info.dY = dY;
  return info;
}

// Background 0..100 x 0..60; A (param 0) at 10..40, B (no parameter) at 30..60
// overlapping A, both 10..30 high.
class ContextTest : public ::testing::Test {
 public:
  // Attaches background, A and B in that order, so B lies above A in their overlap at x 30..40. A
  // gets tag 1 and B gets tag 2. Events from attaching are cleared so each test sees only its own.
  // Loops call this again, which replaces g and starts each case on a new context.
  void SetUp() override {
    g = std::make_unique<gfxtest::CountingBackend>(delegate, 100, 60, 60, 1.f);
    g->OnViewInitialized(nullptr);
    background = static_cast<RecordingControl*>(
        g->AttachControl(new RecordingControl(IRECT(0, 0, 100, 60), -1, IColor(255, 0, 0, 255))));
    a = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(10, 10, 40, 30), 0), 1));
    b = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(30, 10, 60, 30)), 2));
    for (RecordingControl* c : {background, a, b}) c->events.clear();
  }

  // Does what a host frame does: collect the dirty rectangles and draw only if there are any.
  // Returns whether a frame was drawn.
  bool DrawIfDirty() {
    IRECTList rects;
    if (!g->IsDirty(rects)) return false;
    g->Draw(rects);
    return true;
  }

  gfxtest::RecordingDelegate delegate;
  std::unique_ptr<gfxtest::CountingBackend> g;
  RecordingControl* background = nullptr;
  RecordingControl* a = nullptr;
  RecordingControl* b = nullptr;
};

// Attaching runs OnInit, OnResize, OnRescale and OnAttached in that order. A tag already in use
// makes AttachControl return nullptr without taking ownership.
TEST_F(ContextTest, AttachRunsHooksInOrderAndRefusesDuplicateTags) {
  auto* c = new RecordingControl(IRECT(0, 0, 5, 5));
  EXPECT_EQ(g->AttachControl(c, 7, "grp"), c);
  EXPECT_EQ(c->events, (std::vector<std::string>{"init", "resize", "rescale", "attached"}));
  EXPECT_EQ(c->GetUI(), g.get());
  EXPECT_EQ(c->GetGroup(), "grp");

  auto* duplicate = new RecordingControl(IRECT(0, 0, 5, 5));
  EXPECT_EQ(g->AttachControl(duplicate, 7), nullptr);
  // Background, A, B and c; the refused control is not counted.
  EXPECT_EQ(g->NControls(), 4);
  EXPECT_EQ(g->GetControlWithTag(7), c);
  delete duplicate;  // the caller keeps ownership of a refused control

  EXPECT_EQ(g->GetControlWithParamIdx(0), a);
  EXPECT_EQ(g->GetControlWithParamIdx(5), nullptr);
}

// Each click at y 20 must reach exactly one control. x 35 lies in the overlap of A and B, x 15 in
// A only, and x 80 in neither.
TEST_F(ContextTest, ClicksGoToTheTopmostEligibleControl) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    float x;
    // A member pointer, because SetUp creates new controls for each case and the pointer can only
    // be read after that.
    RecordingControl* ContextTest::*expected;
  };
  // Hidden, mouse-ignoring and disabled controls are passed over in favour of the control beneath.
  // A disabled control that accepts mouse events while disabled still takes the click.
  const Case cases[] = {
      {"overlap: later wins", [] {}, 35, &ContextTest::b},
      {"only A", [] {}, 15, &ContextTest::a},
      {"outside both: background", [] {}, 80, &ContextTest::background},
      {"hidden B", [this] { b->Hide(true); }, 35, &ContextTest::a},
      {"B ignores the mouse", [this] { b->SetIgnoreMouse(true); }, 35, &ContextTest::a},
      {"disabled B", [this] { b->SetDisabled(true); }, 35, &ContextTest::a},
      {"disabled B accepting clicks",
       [this] {
         b->SetDisabled(true);
         b->SetMouseEventsWhenDisabled(true);
       },
       35, &ContextTest::b},
  };
  for (const Case& c : cases) {
    // Rebuilds the context so one case's change to B does not carry into the next case.
    SetUp();
    c.setup();
    g->OnMouseDown({Point(c.x, 20)});
    g->OnMouseUp({Point(c.x, 20)});
    RecordingControl* expected = this->*c.expected;
    for (RecordingControl* control : {background, a, b}) {
      EXPECT_EQ(control->Count("down"), control == expected ? 1 : 0) << c.name;
    }
  }
}

// Mouse-down on A captures the gesture: drags and the mouse-up go to A even over B or outside both
// controls. A drag with zero movement is dropped.
TEST_F(ContextTest, CaptureKeepsTheGestureOnOneControl) {
  g->OnMouseDown({Point(15, 20)});
  g->OnMouseDrag({DragPoint(50, 20, 35, 0)});  // over B now, still A's drag
  g->OnMouseDrag({DragPoint(50, 20, 0, 0)});   // no movement: not delivered
  // A host push during the drag does not fight the user.
  a->SetValue(0.5);
  // While A is captured, a value pushed by the delegate is ignored so the user's value stands;
  // after mouse-up the same call takes effect.
  a->SetValueFromDelegate(0.9);
  EXPECT_EQ(a->GetValue(), 0.5);
  g->OnMouseUp({Point(90, 50)});

  EXPECT_EQ(a->events, (std::vector<std::string>{"down 15,20 L", "drag 50,20 L", "up 90,50 L"}));
  EXPECT_EQ(a->lastDX, 35.f);
  EXPECT_EQ(b->Count("drag"), 0);
  // RecordingControl's drag never changes its value, so only the begin and end of parameter 0's
  // gesture are logged.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin 0", "end 0"}));

  a->SetValueFromDelegate(0.9);
  EXPECT_EQ(a->GetValue(), 0.9);
}

// A right click on a control with a parameter becomes a context-menu request to the delegate. On
// B, which has no parameter, it arrives as an ordinary mouse-down with the R modifier.
TEST_F(ContextTest, RightClickOnAParameterControlNeverReachesIt) {
  g->OnMouseDown({Point(15, 20, false, true)});
  g->OnMouseUp({Point(15, 20, false, true)});
  EXPECT_EQ(a->Count("down"), 0);
  // The delegate is asked for the parameter's menu; no gesture is bracketed.
  EXPECT_EQ(delegate.log, std::vector<std::string>{"menu 0"});

  g->OnMouseDown({Point(50, 20, false, true)});  // B has no parameter
  EXPECT_EQ(b->events.front(), "down 50,20 R");
}

// A double click on A reaches OnMouseDblClick, not OnMouseDown, and leaves nothing captured. B,
// set to treat double clicks as single clicks, gets a down and then the following up.
TEST_F(ContextTest, DoubleClicks) {
  EXPECT_TRUE(g->OnMouseDblClick(15, 20, {}));
  EXPECT_EQ(a->Count("dbl"), 1);
  EXPECT_EQ(a->Count("down"), 0);
  EXPECT_FALSE(g->ControlIsCaptured(a)) << "a double click releases the capture";

  b->SetMouseDblAsSingleClick(true);
  g->OnMouseDblClick(50, 20, {});
  EXPECT_EQ(b->Count("down"), 1);
  EXPECT_EQ(b->Count("dbl"), 0);
  g->OnMouseUp({Point(50, 20)});
  EXPECT_EQ(b->Count("up"), 1);
}

// Mouse-over tracking starts disabled. Once it is enabled, moving from A to B sends A its out
// event and marks B as over. Moving onto the background returns false, leaves no control over, and
// sends B its out event.
TEST_F(ContextTest, MouseOverFollowsThePointerButNeverTheBackground) {
  g->OnMouseOver(15, 20, {});
  EXPECT_EQ(a->Count("over"), 0) << "mouse-over is off until the editor enables it";

  g->EnableMouseOver(true);
  EXPECT_TRUE(g->OnMouseOver(15, 20, {}));
  EXPECT_TRUE(a->GetMouseIsOver());
  EXPECT_TRUE(g->OnMouseOver(50, 20, {}));
  EXPECT_EQ(a->events.back(), "out");
  EXPECT_FALSE(a->GetMouseIsOver());
  EXPECT_TRUE(b->GetMouseIsOver());
  EXPECT_FALSE(g->OnMouseOver(80, 50, {}));
  EXPECT_EQ(background->Count("over"), 0);
  EXPECT_EQ(g->GetMouseOverControl(), nullptr);
  EXPECT_EQ(b->events.back(), "out");
}

// Wheel and key events go to the control under the point, and the control's return decides whether
// a key counts as handled; the background is never offered keys. Once A is captured, it gets keys
// even at (80, 50).
TEST_F(ContextTest, WheelAndKeysGoToTheControlUnderThePointer) {
  IMouseMod mod;
  mod.C = true;
  EXPECT_TRUE(g->OnMouseWheel(15, 20, mod, -1));
  EXPECT_EQ(a->events.back(), "wheel 15,20 C");
  EXPECT_EQ(a->lastWheel, -1.f);

  const trellis::IKeyPress key("a", 65);
  EXPECT_TRUE(g->OnKeyDown(50, 20, key));
  EXPECT_EQ(b->events.back(), "key 65 50,20");
  b->handlesKeys = false;
  EXPECT_FALSE(g->OnKeyDown(50, 20, key));
  EXPECT_FALSE(g->OnKeyDown(80, 50, key)) << "the background never handles keys";
  EXPECT_EQ(background->Count("key"), 0);

  // While A holds the capture it receives keys wherever the pointer is.
  g->OnMouseDown({Point(15, 20)});
  g->OnKeyDown(80, 50, key);
  EXPECT_EQ(a->events.back(), "key 65 80,50");
}

// (35, 20) is over both A and B. B is on top and takes the first drop, but once A is a drop target
// it is preferred even though B lies above it.
TEST_F(ContextTest, DropsPreferDropTargets) {
  g->OnDrop("/tmp/x.wav", 35, 20);
  EXPECT_EQ(b->events.back(), "drop /tmp/x.wav");
  a->dropTarget = true;
  g->OnDrop("/tmp/y.wav", 35, 20);
  EXPECT_EQ(a->events.back(), "drop /tmp/y.wav");
}

TEST_F(ContextTest, FramesDrawOnlyWhatChanged) {
  // Every control starts dirty, an unchanged editor collects nothing, and a single change collects
  // one rectangle.
  EXPECT_TRUE(DrawIfDirty()) << "everything starts dirty";
  EXPECT_EQ(g->frames, 1);
  EXPECT_EQ(Unpack(g->PixelAt(5, 5)).b, 255);
  EXPECT_EQ(Unpack(g->PixelAt(15, 15)).g, 200);

  // A steady editor does not repaint.
  EXPECT_FALSE(DrawIfDirty());
  // Drawing an empty list must not begin a frame, so the count stays at 1.
  IRECTList none;
  g->Draw(none);
  EXPECT_EQ(g->frames, 1);

  // One change: only its padded, pixel-aligned rectangle is collected and drawn.
  a->fillColor = IColor(255, 255, 255, 0);
  a->SetDirty(false);
  IRECTList rects;
  ASSERT_TRUE(g->IsDirty(rects));
  ASSERT_EQ(rects.Size(), 1);
  // A's bounds 10, 10, 40, 30 widened by 0.75 points on every side.
  EXPECT_EQ(rects.Get(0), IRECT(9.25f, 9.25f, 40.75f, 30.75f));
  const int drawsOfB = b->draws;
  g->Draw(rects);
  EXPECT_EQ(g->RegionsPx().size(), 3u) << "background, A and B are drawn where they meet the region";
  EXPECT_EQ(b->draws, drawsOfB + 1) << "B overlaps the region, so it is drawn over A again";
  // Pixel 15 lies in A only and shows the new yellow; pixel 35 is in the overlap, where B's green
  // is drawn last.
  EXPECT_EQ(Unpack(g->PixelAt(15, 15)).r, 255);
  EXPECT_EQ(Unpack(g->PixelAt(35, 15)).r, 0) << "B still paints over A";
  EXPECT_FALSE(DrawIfDirty());

  // A hidden background is still drawn.
  background->Hide(true);
  // Hiding the background counts as a change, and the background is still drawn on the next frame.
  const int backgroundDraws = background->draws;
  EXPECT_TRUE(DrawIfDirty());
  EXPECT_EQ(background->draws, backgroundDraws + 1);
}

// Resizing to the current size and scale changes nothing. Scales are clamped into 0.5..4: 5
// becomes 4, giving 400 x 240 pixels, and 0.25 becomes 0.5. The size also passes through the
// delegate, which caps a width of 5000 at 2000.
TEST_F(ContextTest, ResizeClampsScaleAndSkipsNoChange) {
  g->Resize(100, 60, 1.f);
  EXPECT_TRUE(delegate.resizes.empty());
  EXPECT_EQ(a->Count("resize"), 0);

  g->Resize(100, 60, 5.f);
  EXPECT_EQ(g->GetDrawScale(), 4.f);
  EXPECT_EQ(delegate.resizes.back(), std::make_pair(400, 240));
  EXPECT_EQ(g->SurfaceWidth(), 400);
  EXPECT_EQ(a->Count("resize"), 1);
  g->Resize(100, 60, 0.25f);
  EXPECT_EQ(g->GetDrawScale(), 0.5f);
  g->Resize(5000, 60, 1.f);
  EXPECT_EQ(g->Width(), 2000) << "the delegate constrains the size";

  // A corner drag that left a pending scale applies it on mouse-up.
  g->Resize(100, 60, 1.f);
  // A scale left pending, as after a corner drag, is applied on the next mouse-up: 100 x 60 at 1.5
  // asks the delegate for 150 x 90.
  g->SetPendingScale(1.5f);
  g->OnMouseUp({Point(1, 1)});
  EXPECT_EQ(g->GetDrawScale(), 1.5f);
  EXPECT_EQ(delegate.resizes.back(), std::make_pair(150, 90));
  EXPECT_FALSE(g->IsDragResizing());
  EXPECT_GE(a->Count("rescale"), 1);
}

// Mouse-down at (90, 50), then a drag to (135, 100): the width ratio is 135 / 90 = 1.5 and the
// height ratio 100 / 50 = 2, so the smaller, 1.5, becomes the draw scale.
TEST_F(ContextTest, DragResizeScalesFromTheMouseDownPosition) {
  g->OnMouseDown({Point(90, 50)});
  g->StartDragResize();
  g->OnMouseDrag({DragPoint(135, 100, 45, 50)});
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.5f) << "the smaller of the two ratios";
  g->OnMouseUp({Point(135, 100)});
  EXPECT_FALSE(g->IsDragResizing());
}

// The backing scale is draw scale times screen scale, 1.5 x 2 = 3, so the 100-point width becomes
// 300 pixels. The change rescales and dirties the controls, and A's point (15, 15) lands on pixel
// (45, 45).
TEST_F(ContextTest, ScreenScaleResizesTheSurfaceAndRescalesControls) {
  g->Resize(100, 60, 1.5f);
  a->events.clear();
  g->SetScreenScale(2.f);
  EXPECT_EQ(g->GetBackingPixelScale(), 3.f);
  EXPECT_EQ(g->SurfaceWidth(), 300);
  EXPECT_EQ(a->Count("rescale"), 1);
  EXPECT_TRUE(a->IsDirty());
  EXPECT_TRUE(DrawIfDirty());
  EXPECT_EQ(Unpack(g->PixelAt(45, 45)).g, 200) << "A's point (15, 15) is pixel (45, 45)";
}

// A second control on parameter 0 acts as a peer. A user value on A is clamped to 1, copied to the
// peer, sent to the delegate, and runs A's action once; repeating the same value does none of
// this.
TEST_F(ContextTest, SetDirtyInformsTheHostAndPeers) {
  auto* peer = static_cast<RecordingControl*>(g->AttachControl(new RecordingControl(IRECT(0, 40, 10, 50), 0)));
  int actions = 0;
  a->SetActionFunction([&](IControl*) { ++actions; });
  a->SetValueFromUserInput(1.7);
  EXPECT_EQ(a->GetValue(), 1.0) << "clamped";
  EXPECT_EQ(peer->GetValue(), 1.0);
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"value 0 1.000000"}));
  EXPECT_EQ(actions, 1);
  a->SetValueFromUserInput(1.0);
  EXPECT_EQ(actions, 1) << "an unchanged value does nothing";

  // The double click falls through to IControl's handling, which resets A to the delegate's
  // default for parameter 0, which is 0.25 * 0 = 0.
  g->OnMouseDblClick(15, 20, {});
  EXPECT_EQ(a->GetValue(), 0.0) << "double click restores the default";
}

// A randomised check with a fixed seed. After Optimize, each sample point is covered by exactly
// one rectangle if any rectangle covered it before, and by none otherwise. Rectangles reach at
// most 40 + 20 = 60, so the grid of pixel centres up to 61.5 covers them all.
TEST(IRECTListOptimize, KeepsTheUnionWithoutOverlaps) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> coord(0, 40), extent(1, 20);
  for (int round = 0; round < 50; ++round) {
    IRECTList list;
    // Uses 1 to 8 rectangles, cycling with the round.
    const int count = 1 + round % 8;
    for (int i = 0; i < count; ++i) {
      const float x = float(coord(random)), y = float(coord(random));
      list.Add(IRECT(x, y, x + float(extent(random)), y + float(extent(random))));
    }
    IRECTList optimized = list;
    optimized.Optimize();
    for (float y = 0.5f; y < 62.f; y += 1.f) {
      for (float x = 0.5f; x < 62.f; x += 1.f) {
        int before = 0, after = 0;
        for (const IRECT& r : list) before += r.Contains(x, y);
        for (const IRECT& r : optimized) after += r.Contains(x, y);
        ASSERT_EQ(after, before > 0 ? 1 : 0) << "round " << round << " at " << x << "," << y;
      }
    }
  }
  // Two stacked 10 x 10 squares plus a third inside them should merge into their single bounding
  // rectangle 0, 0, 10, 20.
  IRECTList merged;
  merged.Add(IRECT(0, 0, 10, 10));
  merged.Add(IRECT(0, 10, 10, 20));
  merged.Add(IRECT(2, 2, 5, 5));
  merged.Optimize();
  ASSERT_EQ(merged.Size(), 1);
  EXPECT_EQ(merged.Get(0), IRECT(0, 0, 10, 20));
}

// ---------------------------------------------------------------- bitmaps

class BitmapLoadingTest : public ::testing::Test {
 protected:
  // Writes a solid image of 8 x 6 points at the given pixel density, so a @2x file is 16 x 12
  // pixels; the blue byte of the colour shows which file was read.
  std::string WriteKnob(const char* file, int scale, int color) {
    const std::string path = (tmp.Root() / file).string();
    gfxtest::WritePng(path, 8 * scale, 6 * scale, [color](int, int) { return color; });
    return path;
  }
  std::string Name() const { return (tmp.Root() / "knob.png").string(); }

  gfxtest::TempDir tmp;
  gfxtest::RecordingDelegate delegate;
};

TEST_F(BitmapLoadingTest, TargetDensityPicksTheMatchingFile) {
  WriteKnob("knob.png", 1, 0x000010);
  WriteKnob("knob@2x.png", 2, 0x000020);
  WriteKnob("knob@3x.png", 3, 0x000030);
  struct Case {
    float drawScale, screenScale;
    int density;
  };
  // In each case the expected density is the backing scale rounded up: 1 gives 1x, 1.25 gives 2x,
  // 2.5 gives 3x, and screen scale 2 at draw scale 1 gives 2x.
  for (const Case& c : {Case{1.f, 1.f, 1}, Case{1.25f, 1.f, 2}, Case{2.5f, 1.f, 3}, Case{1.f, 2.f, 2}}) {
    gfxtest::CountingBackend g(delegate, 100, 60, 60, c.drawScale);
    g.SetScreenScale(c.screenScale);
    // Two frames side by side, so whichever file is picked, the bitmap is 8 x 6 points with frames
    // 8 / 2 = 4 wide.
    const IBitmap bitmap = g.LoadBitmap(Name().c_str(), 2, true);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.api->GetScale(), float(c.density)) << c.drawScale << " x " << c.screenScale;
    EXPECT_EQ(bitmap.W, 8);
    EXPECT_EQ(bitmap.H, 6);
    EXPECT_EQ(bitmap.N, 2);
    EXPECT_EQ(bitmap.FrameWidth(), 4);
  }
}

// Only the 1x file exists but the backing scale is 2, so the load must produce a 2x image 16
// pixels wide that still measures 8 points, and return the same image from the cache the next
// time.
TEST_F(BitmapLoadingTest, MissingDensityIsRenderedOnceFromAnotherAndCached) {
  WriteKnob("knob.png", 1, 0x0000F0);
  gfxtest::CountingBackend g(delegate, 100, 60, 60, 1.f);
  g.SetScreenScale(2.f);
  const IBitmap scaled = g.LoadBitmap(Name().c_str());
  ASSERT_TRUE(scaled.IsValid());
  EXPECT_EQ(scaled.api->GetScale(), 2.f);
  EXPECT_EQ(scaled.api->GetWidth(), 16);
  EXPECT_EQ(scaled.W, 8);
  EXPECT_EQ(g.LoadBitmap(Name().c_str()).api, scaled.api) << "answered from the cache";

  // The rescaled image holds the source's colour.
  g.OnViewInitialized(nullptr);
  g.BeginFrame();
  g.PathTransformReset();
  g.SetClipRegion(IRECT(0, 0, 100, 60));
  // Drawn in 8 x 6 points at scale 2, the image covers pixels 0..15 x 0..11, so (15, 11) is the
  // last coloured pixel and (16, 12) is empty.
  g.DrawBitmap(scaled, IRECT(0, 0, 8, 6));
  EXPECT_EQ(Unpack(g.PixelAt(7, 5)).b, 0xF0);
  EXPECT_EQ(Unpack(g.PixelAt(15, 11)).b, 0xF0);
  EXPECT_EQ(Unpack(g.PixelAt(16, 12)).a, 0);
}

// Six @2x files are preloaded and each later load must return its own image. The 1x-only file, the
// non-PNG and the absent name are in the list too: the first is expected to be scaled by its own
// later load and the other two to stay invalid.
TEST_F(BitmapLoadingTest, PreloadedFilesAreWhatTheLoadsGetAndFailuresAreLeftToThem) {
  gfxtest::CountingBackend g(delegate, 100, 60, 60, 1.f);
  g.SetScreenScale(2.f);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    const std::string file = "knob" + std::to_string(i);
    WriteKnob((file + "@2x.png").c_str(), 2, 0x000010 * (i + 1));
    names.push_back((tmp.Root() / (file + ".png")).string());
  }
  WriteKnob("onlyone.png", 1, 0x0000F0);  // needs scaling: not preloaded
  tmp.Write("bad.png", "not a png at all");
  names.push_back((tmp.Root() / "onlyone.png").string());
  names.push_back((tmp.Root() / "bad.png").string());
  names.push_back((tmp.Root() / "absent.png").string());
  std::vector<const char*> list;
  for (const std::string& name : names) list.push_back(name.c_str());
  // The files are deleted right after this call, so the loads below can only be served from what
  // the preload decoded.
  g.PreloadBitmaps(list);

  // Decoded once, on whichever thread: the files may go, the loads still get them.
  for (int i = 0; i < 6; ++i) std::filesystem::remove(tmp.Root() / ("knob" + std::to_string(i) + "@2x.png"));
  g.OnViewInitialized(nullptr);
  for (int i = 0; i < 6; ++i) {
    const IBitmap bitmap = g.LoadBitmap(names[size_t(i)].c_str());
    ASSERT_TRUE(bitmap.IsValid()) << names[size_t(i)];
    EXPECT_EQ(bitmap.api->GetScale(), 2.f);
    g.BeginFrame();
    g.PathTransformReset();
    g.SetClipRegion(IRECT(0, 0, 100, 60));
    g.DrawBitmap(bitmap, IRECT(0, 0, 8, 6));
    // Knob i was written with blue 0x10 * (i + 1), so the blue read back identifies the file.
    EXPECT_EQ(Unpack(g.PixelAt(3, 3)).b, 0x10 * (i + 1)) << "each name holds its own file";
  }
  const IBitmap scaled = g.LoadBitmap(names[6].c_str());
  ASSERT_TRUE(scaled.IsValid());
  EXPECT_EQ(scaled.api->GetWidth(), 16) << "rendered from the 1x file by the load";
  EXPECT_FALSE(g.LoadBitmap(names[7].c_str()).IsValid());
  EXPECT_FALSE(g.LoadBitmap(names[8].c_str()).IsValid());
}

// A missing file, non-PNG bytes, an unsupported extension and an empty name all give an invalid
// bitmap of width 0, and drawing such a bitmap must do nothing.
TEST_F(BitmapLoadingTest, MissingUnsupportedOrCorruptFilesGiveEmptyBitmaps) {
  // Built with the defaults for its last two arguments and not initialised until after the loads.
  gfxtest::CountingBackend g(delegate, 100, 60);
  tmp.Write("bad.png", "not a png at all");
  tmp.Write("vector.svg", "<svg/>");
  for (const std::string& name : {Name(), (tmp.Root() / "bad.png").string(),
                                  (tmp.Root() / "vector.svg").string(), std::string()}) {
    const IBitmap bitmap = g.LoadBitmap(name.c_str());
    EXPECT_FALSE(bitmap.IsValid()) << name;
    EXPECT_EQ(bitmap.W, 0);
  }
  g.OnViewInitialized(nullptr);
  g.DrawBitmap(IBitmap(), IRECT(0, 0, 10, 10));  // drawing nothing is harmless
}

}  // namespace
