// The editor delegate offscreen: opening and closing, the last size and scale
// across reopenings, pushes from the plug-in side, and host-imposed sizes.
#include <gtest/gtest.h>

#include "gfx/controls/IBKnobControl.h"
#include "gfx/controls/IBitmapMeterControl.h"
#include "gfx/controls/IRasterScaleCornerDragControl.h"
#include "trellis/IBufferSender.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;

class DelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delegate.SetMakeGraphicsFunc([this]() -> IGfxContext* { return new OffscreenGraphics(delegate, 700, 249, 1.f); });
    delegate.SetLayoutFunc([this](IGfxContext* g) {
      ++layouts;
      IBitmap strip;
      strip.W = 40;
      strip.H = 4000;
      strip.N = 100;
      g->AttachControl(new IBQuillmereKnobControl(10.f, 10.f, strip, kParallel));
      g->AttachControl(new IBitmapMeterControl<1>(100.f, 10.f, strip, kDefaultMeterMap), 0);
      g->AttachControl(new IRasterScaleCornerDragControl());
    });
  }
  void TearDown() override { delegate.CloseWindow(); }
  IGfxContext& UI() { return *delegate.GetUI(); }
  // Presses on the corner grip and drags it to `factor` times its distance
  // from the editor's top-left corner; returns the last pointer position.
  IMouseInfo DragGripBy(float factor, bool shift) {
    IMouseInfo down;
    down.x = 698.f;
    down.y = 247.f;
    UI().OnMouseDown({down});
    IMouseInfo move = down;
    move.x = down.x * factor;
    move.y = down.y * factor;
    move.dX = move.x - down.x;
    move.dY = move.y - down.y;
    move.ms.S = shift;
    UI().OnMouseDrag({move});
    return move;
  }

  TestEditorDelegate delegate;
  int layouts = 0;
};

TEST_F(DelegateTest, OpeningLaysOutAndPushesEveryParameter) {
  delegate.GetParam(kParallel)->Set(50.0);
  ASSERT_NE(delegate.OpenWindow(nullptr), nullptr);
  EXPECT_TRUE(delegate.EditorIsOpen());
  EXPECT_EQ(layouts, 1);
  EXPECT_NEAR(UI().GetControl(0)->GetValue(), delegate.GetParam(kParallel)->GetNormalized(), 1e-12);

  // A host change in real units reaches the knob normalised.
  delegate.SendParameterValueFromDelegate(kParallel, 25.0, false);
  EXPECT_NEAR(UI().GetControl(0)->GetValue(), delegate.GetParam(kParallel)->ToNormalized(25.0), 1e-12);
  // Messages go by tag; an unknown tag is dropped.
  trellis::ISenderData<2, 128> message(0, 2, 0);
  message.Fill(1.0f);
  delegate.SendControlMsgFromDelegate(7, 0, int(sizeof message), &message);
  delegate.SendControlMsgFromDelegate(0, 0, int(sizeof message), &message);
  EXPECT_NEAR(UI().GetControl(1)->GetValue(), 0.83, 1e-9);

  const int closesBefore = delegate.closes;
  delegate.CloseWindow();
  EXPECT_FALSE(delegate.EditorIsOpen());
  EXPECT_EQ(delegate.GetUI(), nullptr);
  EXPECT_EQ(delegate.closes, closesBefore + 1);
  delegate.SendParameterValueFromDelegate(kParallel, 25.0, false);  // closed: nothing to push into
}

TEST_F(DelegateTest, ReopeningRestoresTheLastSizeAndScale) {
  delegate.OpenWindow(nullptr);
  UI().Resize(700, 249, 1.5f, true);
  delegate.CloseWindow();
  EXPECT_EQ(delegate.GetLastScale(), 1.5f);
  delegate.OpenWindow(nullptr);
  EXPECT_EQ(UI().GetDrawScale(), 1.5f);
  EXPECT_EQ(layouts, 2);
}

TEST_F(DelegateTest, CloseWindowCalledFromInsideACloseReturnsAtOnce) {
  struct Reentrant : TestEditorDelegate {
    void OnUIClose() override {
      ++closes;
      CloseWindow();
    }
  } reentrant;
  reentrant.SetMakeGraphicsFunc([&]() -> IGfxContext* { return new OffscreenGraphics(reentrant, 700, 249, 1.f); });
  reentrant.OpenWindow(nullptr);
  reentrant.closes = 0;
  reentrant.CloseWindow();
  EXPECT_EQ(reentrant.closes, 1);
  EXPECT_EQ(reentrant.GetUI(), nullptr);
}

TEST_F(DelegateTest, HostWindowSizesBecomeDrawScalesWhenOneFitsExactly) {
  delegate.OpenWindow(nullptr);
  struct Case {
    int w, h;
    int widthPt, heightPt;
    float scale;
  } cases[] = {{1400, 498, 700, 249, 2.f}, {875, 311, 700, 249, 1.25f}, {700, 249, 700, 249, 1.f},
               {1000, 249, 1000, 249, 1.f}};
  for (const Case& c : cases) {
    delegate.OnParentWindowResize(c.w, c.h);
    EXPECT_EQ(UI().Width(), c.widthPt) << c.w << " x " << c.h;
    EXPECT_EQ(UI().Height(), c.heightPt) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(UI().GetDrawScale(), c.scale) << c.w << " x " << c.h;
    EXPECT_EQ(UI().WindowWidth(), c.w);
    EXPECT_EQ(UI().WindowHeight(), c.h);
    UI().Resize(700, 249, 1.f, false);
  }
}

TEST_F(DelegateTest, CornerGripSnapsToTheNearestScaleAndDoubleClickReturnsTo100) {
  delegate.OpenWindow(nullptr);
  auto* grip = dynamic_cast<IRasterScaleCornerDragControl*>(UI().GetControl(2));
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->GetGripRECT(), IRECT(661.f, 210.f, 699.f, 248.f));
  EXPECT_FALSE(grip->IsHit(650.f, 240.f));  // drawn area for the label, not the grip
  EXPECT_TRUE(grip->IsHit(680.f, 230.f));

  struct Case {
    float scale, snapped;
  } cases[] = {{1.37f, 1.25f}, {1.125f, 1.f}, {0.6f, 1.f}, {3.5f, 2.f}, {1.9f, 2.f}};
  for (const Case& c : cases) EXPECT_EQ(grip->NearestSnapScale(c.scale), c.snapped) << c.scale;

  // A drag from the grip's corner to 137 % of the distance, released: 125 %.
  const IMouseInfo move = DragGripBy(1.37f, false);
  EXPECT_NEAR(UI().GetDrawScale(), 1.37f, 0.001f);
  UI().OnMouseUp({move});
  EXPECT_FLOAT_EQ(UI().GetDrawScale(), 1.25f);
  // The grip follows the new scale: still 40 screen pixels in the corner.
  EXPECT_FLOAT_EQ(grip->GetGripRECT().L, 700.f - 40.f / 1.25f + 1.f);

  UI().OnMouseDblClick(698.f, 247.f, {});
  EXPECT_FLOAT_EQ(UI().GetDrawScale(), 1.f);
}

TEST_F(DelegateTest, ShiftAtReleaseKeepsTheFreeScale) {
  delegate.OpenWindow(nullptr);
  const IMouseInfo move = DragGripBy(1.37f, true);
  UI().OnMouseUp({move});
  EXPECT_NEAR(UI().GetDrawScale(), 1.37f, 0.001f);
}

}  // namespace
}  // namespace editortest
