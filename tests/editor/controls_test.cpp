// Controls offscreen: frame choice, knob drags and wheel, switches, the ratio
// selector's regions, odometer digits and the gesture brackets the graphics
// context puts round a drag. Bitmaps are blank fixtures of the right shape.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/controls/IBGridQuillmereKnobControl.h"
#include "gfx/controls/IBKnobControl.h"
#include "gfx/controls/IBRatioMapControl.h"
#include "gfx/controls/IBSwitchControl.h"
#include "gfx/controls/IOdometerControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;

// A bitmap of the given size in points with `frames` vertical frames; the
// pixels are never looked at here.
IBitmap BlankBitmap(int w, int h, int frames) {
  // Only the size and frame count are set; no pixel data exists.
  IBitmap b;
  b.W = w;
  b.H = h;
  b.N = frames;
  return b;
}

// OnViewInitialized is called directly instead of OpenWindow. No layout runs, so each test sees
// only the controls it attaches itself.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics = std::make_unique<OffscreenGraphics>(delegate, 700, 249, 1.f);
    graphics->OnViewInitialized(nullptr);
  }
  template <class Control>
  Control* Attach(Control* control) {
    graphics->AttachControl(control);
    return control;
  }
  static IMouseInfo At(float x, float y, IMouseMod mod = {}) {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.ms = mod;
    return info;
  }
  // Positions go in x and y; the movement the controls react to goes in dX and dY.
  void Drag(float x, float y, float dX, float dY, IMouseMod mod = {}) {
    IMouseInfo info = At(x, y, mod);
    info.dX = dX;
    info.dY = dY;
    graphics->OnMouseDrag({info});
  }
  // The parameter's value as the delegate holds it, not normalized.
  double Real(int paramIdx) const { return delegate.GetParam(paramIdx)->Value(); }

  TestEditorDelegate delegate;
  std::unique_ptr<OffscreenGraphics> graphics;
};

// Frames are numbered from 1. The cases fit 1 + round(value × (frames − 1)), clamped to 1 to
// frames. For example, 100 frames at 0.5 gives 1 + round(49.5) = 51, and 1.7 on 5 frames clamps to
// 5.
TEST(FrameChoice, PicksTheNearestOfNFramesFromOne) {
  struct Case {
    int frames;
    double value;
    int frame;
  } cases[] = {{100, 0.5, 51}, {121, 0.5, 61}, {121, 0.0, 1}, {121, 1.0, 121}, {1, 0.7, 1}, {2, 0.49, 1},
               {2, 0.5, 2},    {5, 1.7, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(IBitmapBase::FrameForValue(c.frames, c.value), c.frame) << c.frames << " frames at " << c.value;
  }
}

// The knob is 40 pt tall, so a 40 pt upward drag gives 0.25. With Ctrl the same drag adds 0.025,
// reaching 0.275. Then 20 pt down without a modifier gives 0.275 − 0.125 = 0.15, and that value
// reaches the parameter by mouse-up.
TEST_F(ControlsTest, VerticalDragOverTheKnobHeightMovesAQuarterAndModifiersMakeItTenTimesFiner) {
  auto* knob = Attach(new IBQuillmereKnobControl(100.f, 100.f, BlankBitmap(40, 40 * 136, 136), kParallel));
  graphics->OnMouseDown({At(120.f, 120.f)});
  Drag(120.f, 80.f, 0.f, -40.f);  // one knob height upward
  EXPECT_NEAR(knob->GetValue(), 0.25, 1e-9);
  IMouseMod ctrl;
  ctrl.C = true;
  Drag(120.f, 40.f, 0.f, -40.f, ctrl);
  EXPECT_NEAR(knob->GetValue(), 0.275, 1e-9);
  // Releasing the modifier continues from where the fine drag got to.
  Drag(120.f, 60.f, 0.f, 20.f);
  EXPECT_NEAR(knob->GetValue(), 0.15, 1e-9);
  graphics->OnMouseUp({At(120.f, 60.f)});
  EXPECT_NEAR(delegate.GetParam(kParallel)->GetNormalized(), 0.15, 1e-9);
}

TEST_F(ControlsTest, ASliderDragsHorizontallyOverItsOwnWidth) {
  // The slider is 176 pt wide, so a 176 pt drag to the right adds a quarter: 0.5 → 0.75.
  auto* slider = Attach(new IBQuillmereKnobControl(0.f, 0.f, BlankBitmap(176, 3000, 100), kThreshold, kHorizontal));
  slider->SetValue(0.5);
  graphics->OnMouseDown({At(88.f, 15.f)});
  Drag(264.f, 15.f, 176.f, 0.f);
  Drag(264.f, 15.f, 0.f, -500.f);  // vertical movement means nothing to a slider
  graphics->OnMouseUp({At(264.f, 15.f)});
  EXPECT_NEAR(slider->GetValue(), 0.75, 1e-9);
}

// Parameter 7 is kDetectorHPF. Mouse-down alone sends no value; each drag sends one, between the
// single begin and end.
TEST_F(ControlsTest, ADragIsOneGestureWithValuesBetweenBeginAndEnd) {
  Attach(new IBQuillmereKnobControl(0.f, 0.f, BlankBitmap(40, 40 * 136, 136), kDetectorHPF));
  graphics->OnMouseDown({At(20.f, 20.f)});
  Drag(20.f, 10.f, 0.f, -10.f);
  Drag(20.f, 0.f, 0.f, -10.f);
  graphics->OnMouseUp({At(20.f, 0.f)});
  const std::vector<std::string> expected{"begin 7", "value 7", "value 7", "end 7"};
  EXPECT_EQ(delegate.log, expected);
}

// While the mouse is down the host's 0.8 is dropped. After release the same value applies.
TEST_F(ControlsTest, AHostValueDoesNotMoveAKnobWhileTheUserHoldsIt) {
  auto* knob = Attach(new IBQuillmereKnobControl(0.f, 0.f, BlankBitmap(40, 40 * 136, 136), kParallel));
  graphics->OnMouseDown({At(20.f, 20.f)});
  knob->SetValueFromDelegate(0.8);
  EXPECT_EQ(knob->GetValue(), 0.0);
  graphics->OnMouseUp({At(20.f, 20.f)});
  knob->SetValueFromDelegate(0.8);
  EXPECT_EQ(knob->GetValue(), 0.8);
}

// The control's own OnMouseDown is called, not the context's, so the shift case is seen by the
// control directly.
TEST_F(ControlsTest, ShiftClickNeitherHidesThePointerNorChangesTheValue) {
  auto* knob = Attach(new IBQuillmereKnobControl(0.f, 0.f, BlankBitmap(40, 40 * 136, 136), kParallel));
  IMouseMod shift;
  shift.S = true;
  knob->SetValue(0.3);
  knob->OnMouseDown(20.f, 20.f, shift);
  EXPECT_FALSE(knob->IsMouseDown());
  EXPECT_EQ(knob->GetValue(), 0.3);
}

// One notch is ±0.01, and Shift makes it ±0.001: 0.51 − 0.001 = 0.509. Wheel changes log values
// but no begin/end.
TEST_F(ControlsTest, WheelMovesAHundredthOrOneStepWithoutGestureBrackets) {
  auto* continuous = Attach(new IBQuillmereKnobControl(0.f, 0.f, BlankBitmap(40, 4000, 100), kParallel));
  continuous->SetValue(0.5);
  graphics->OnMouseWheel(20.f, 20.f, {}, 1.f);
  EXPECT_NEAR(continuous->GetValue(), 0.51, 1e-9);
  IMouseMod fine;
  fine.S = true;
  graphics->OnMouseWheel(20.f, 20.f, fine, -1.f);
  EXPECT_NEAR(continuous->GetValue(), 0.509, 1e-9);
  EXPECT_EQ(delegate.Count("begin"), 0);
  EXPECT_EQ(delegate.Count("value"), 2);

  // Ratio is stepped: one notch is one ratio, however large the wheel delta,
  // and the top end stays at the top.
  auto* stepped = Attach(new IBQuillmereKnobControl(100.f, 0.f, BlankBitmap(40, 4000, 100), kRatio));
  // Ratio has five values, so one step is 0.25: 0 → 0.25 even with a delta of 3.
  graphics->OnMouseWheel(120.f, 20.f, {}, 3.f);
  EXPECT_NEAR(stepped->GetValue(), 0.25, 1e-9);
  stepped->SetValue(1.0);
  graphics->OnMouseWheel(120.f, 20.f, {}, 1.f);
  EXPECT_NEAR(stepped->GetValue(), 1.0, 1e-9);
}

TEST_F(ControlsTest, DoubleClickOnAKnobRestoresTheDefaultAndInformsTheHostOnce) {
  // The 1032 × 1032 sheet holds 12 × 12 cells of 86 pt.
  auto* knob = Attach(new IBGridQuillmereKnobControl(IRECT(0.f, 0.f, 86.f, 86.f), BlankBitmap(1032, 1032, 1),
                                                     kRelease, 136, 12));
  knob->SetValue(0.9);
  graphics->OnMouseDblClick(40.f, 40.f, {});
  const trellis::IParam* release = delegate.GetParam(kRelease);
  EXPECT_NEAR(knob->GetValue(), release->ToNormalized(release->GetDefault()), 1e-9);
  // Parameter 4 is kRelease.
  EXPECT_EQ(delegate.Count("value 4"), 1);
  EXPECT_EQ(delegate.Count("begin"), 0);
}

// The cases fit frame = round(value × 135), column = frame % 12, row = frame / 12. For example,
// 1.0 gives frame 135, which is column 3 and row 11. 12/135 gives frame 12, the first cell of the
// second row.
TEST_F(ControlsTest, GridKnobShowsCellsRowByRow) {
  IBGridQuillmereKnobControl knob(IRECT(0.f, 0.f, 86.f, 86.f), BlankBitmap(1032, 1032, 1), kAttack, 136, 12);
  struct Case {
    double value;
    int srcX, srcY;
  } cases[] = {{0.0, 0, 0}, {1.0, 3 * 86, 11 * 86}, {12.0 / 135.0, 0, 86}, {11.0 / 135.0, 11 * 86, 0}};
  for (const Case& c : cases) {
    int x = -1, y = -1, w = 0, h = 0;
    knob.CellOrigin(c.value, x, y, w, h);
    EXPECT_EQ(w, 86);
    EXPECT_EQ(h, 86);
    EXPECT_EQ(x, c.srcX) << "value " << c.value;
    EXPECT_EQ(y, c.srcY) << "value " << c.value;
  }
}

TEST_F(ControlsTest, SwitchStepsByItsFrameCountAndADoubleClickTogglesTwice) {
  auto* toggle = Attach(new IBQuillmereSwitchControl(0.f, 0.f, BlankBitmap(44, 48, 2), kHiRes));
  graphics->OnMouseDown({At(10.f, 10.f)});
  graphics->OnMouseUp({At(10.f, 10.f)});
  EXPECT_EQ(toggle->GetValue(), 1.0);
  EXPECT_EQ(Real(kHiRes), 1.0);
  graphics->OnMouseDblClick(10.f, 10.f, {});
  graphics->OnMouseUp({At(10.f, 10.f)});
  EXPECT_EQ(toggle->GetValue(), 0.0);
  // After the double-click and its release the switch reads 0, and the host has heard two values
  // for parameter 6 in all.
  EXPECT_EQ(delegate.Count("value 6"), 2);

  // Each mouse-down steps by 1 / (frames − 1) = 0.25 and wraps from 1.0 back to 0.
  IBSwitchControl fiveWay(0.f, 0.f, BlankBitmap(97, 565, 5));
  std::vector<double> seen;
  for (int i = 0; i < 5; ++i) {
    fiveWay.OnMouseDown(0.f, 0.f, {});
    seen.push_back(fiveWay.GetValue());
  }
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 0.0}));
}

TEST_F(ControlsTest, RatioSelectorRegionsSelectAndEverythingElseSteps) {
  auto* ratio = Attach(new IBRatioMapControl(363.f, 65.f, BlankBitmap(97, 565, 5), kRatio));
  struct Case {
    float dx, dy;
    double before, after;
  } cases[] = {
      {18.f, 4.f, 0.5, 0.0},     {30.9f, 16.9f, 0.5, 0.0}, {17.9f, 4.f, 0.5, 0.75},  // just left of 4:1
      {3.f, 33.f, 0.0, 0.25},    {10.f, 70.f, 0.0, 0.5},   {20.f, 105.f, 0.0, 0.75},
      {50.f, 50.f, 0.0, 1.0},    {2.f, 2.f, 1.0, 0.0},     {99.f, 50.f, 0.25, 0.5},  // x2 of "All In" is open
  };
  for (const Case& c : cases) {
    ratio->SetValue(c.before);
    ratio->OnMouseDown(363.f + c.dx, 65.f + c.dy, {});
    EXPECT_NEAR(ratio->GetValue(), c.after, 1e-9) << "click at +" << c.dx << ", +" << c.dy;
  }
  // Already "All In": the value stays, but the host still hears of the click.
  delegate.log.clear();
  ratio->SetValue(1.0);
  ratio->OnMouseDown(363.f + 60.f, 65.f + 60.f, {});
  EXPECT_EQ(delegate.Count("value 1"), 1);
  EXPECT_EQ(Real(kRatio), 4.0);
}

// Rolling digits use 100 frames, ten per digit. For 249.95 the units digit 9 sits at 0.95, halfway
// through its last tenth, so its frame is 95. The cases also show 10000 in four digits reading all
// zeros and −250 showing as 250.
TEST(Odometer, DigitsRollIntoTheNextDuringTheLastTenthOfTheirUnit) {
  IBitmap rolling = BlankBitmap(14, 2000, 100);
  struct Case {
    int digits;
    double value;
    std::vector<int> frames;
  } cases[] = {
      {4, 20.0, {0, 0, 20, 0}},    {4, 250.0, {0, 20, 50, 0}},  {4, 2000.0, {20, 0, 0, 0}},
      {3, 249.95, {20, 49, 95}},   {4, 10000.0, {0, 0, 0, 0}},  {4, -250.0, {0, 20, 50, 0}},
      {3, 0.0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    IOdometerControl odometer(0.f, 0.f, 14, rolling, c.digits, 0);
    odometer.SetDisplayValue(c.value);
    std::vector<int> frames;
    for (int i = 0; i < c.digits; ++i) frames.push_back(odometer.DigitFrame(i));
    EXPECT_EQ(frames, c.frames) << "value " << c.value;
  }
  // Ten frames per digit means no rolling, so 7.5 shows frame 7. The rectangle is 2 × 14 pt wide
  // and 200 / 10 pt high.
  IOdometerControl plain(0.f, 0.f, 14, BlankBitmap(14, 200, 10), 2, 0);
  EXPECT_TRUE(plain.SetDisplayValue(7.5));
  EXPECT_EQ(plain.DigitFrame(1), 7);
  EXPECT_FALSE(plain.SetDisplayValue(7.9)) << "the same digits need no redraw";
  EXPECT_EQ(plain.GetRECT(), IRECT(0.f, 0.f, 28.f, 20.f));
}

}  // namespace
}  // namespace editortest
