// Vantor's layout drawn offscreen with the built artwork: every control where
// the layout puts it, the pictures at scale 1 and 2, the meter-source switch,
// and an editor without its resource folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/controls/IBRatioMapControl.h"
#include "gfx/controls/IBitmapMeterControl.h"
#include "gfx/controls/IOdometerControl.h"
#include "gfx/controls/IRasterScaleCornerDragControl.h"
#include "gfx/controls/ITextControl.h"
#include "plugin/editor/EditorLayout.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;
using Meter = IBitmapMeterControl<1>;

class LayoutTest : public ::testing::Test {
 protected:
  // Builds the offscreen graphics at `scale` and lays the editor out with `meterMode` as its meter
  // setting; the ASSERT returns from Open on failure, leaving `graphics` null for the caller.
  void Open(float scale, int meterMode = 0) {
    delegate.SetMakeGraphicsFunc([this, scale]() -> IGfxContext* {
      return new OffscreenGraphics(delegate, editor::kEditorWidthPt, editor::kEditorHeightPt, scale);
    });
    // `meterMode` is copied into the layout lambda, so the layout runs with the value given at
    // this call even though it runs later, inside OpenWindow.
    delegate.SetLayoutFunc([meterMode](IGfxContext* g) { editor::LayoutEditor(*g, meterMode); });
    ASSERT_NE(delegate.OpenWindow(nullptr), nullptr);
    graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  }
  // Every LayoutTest closes the window it opened, including after a failed assertion.
  void TearDown() override { delegate.CloseWindow(); }
  // Premultiplied pixel at a point of the editor.
  uint32_t PixelAtPoint(float x, float y) const {
    // Converts editor points to surface pixels: at scale 2 the point (366, 223) reads the pixel
    // (732, 446).
    const float s = graphics->GetBackingPixelScale();
    return graphics->PixelAt(int(x * s), int(y * s));
  }
  // Writes the current surface to the temp folder and returns the path, so a failing pixel check
  // can name the picture to look at.
  std::string Screenshot(const char* name) const {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    graphics->SavePng(path);
    return path;
  }

  // Members are built in declaration order, so the resource folder is set up before the delegate;
  // each test asserts `ok` before opening.
  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  TestEditorDelegate delegate;
  OffscreenGraphics* graphics = nullptr;
};

// Control 1, the version text, is checked apart below; control 19, the corner drag, is compared by
// its grip rather than its whole rect.
TEST_F(LayoutTest, AttachesTheTwentyControlsWhereTheLayoutPutsThem) {
  ASSERT_TRUE(resources.ok);
  Open(1.f);
  ASSERT_EQ(graphics->NControls(), 20);
  struct Case {
    int index;
    IRECT bounds;
    int paramIdx;
  } cases[] = {
      {0, {0, 0, 700, 249}, -1},          {2, {363, 65, 460, 178}, kRatio},     {3, {596, 77, 620, 121}, kMeter},
      {4, {26, 209, 70, 233}, kHiRes},    {5, {613, 28, 657, 52}, kSidechain}, {6, {613, 205, 657, 229}, kAutoMakeup},
      {7, {113, 19, 199, 105}, kAttack},  {8, {250, 82, 336, 168}, kRelease},  {9, {113, 146, 199, 232}, kImpetus},
      {10, {422, 5, 598, 35}, kThreshold}, {11, {424, 197, 600, 227}, kCompensation},
      {12, {344, 201, 388, 245}, kParallel}, {13, {344, 17, 388, 61}, kDetectorHPF},
      {14, {460, 50, 590, 106}, -1},      {15, {460, 135, 590, 191}, -1},      {16, {199, 52, 255, 72}, -1},
      {17, {204, 116, 260, 136}, -1},     {18, {199, 179, 241, 199}, -1},      {19, {661, 210, 699, 248}, -1},
  };
  for (const Case& c : cases) {
    const IControl* control = graphics->GetControl(c.index);
    // Control 19 is cast to the corner-drag type because its grip rect is the only rect of it that
    // this test compares.
    const IRECT& r = c.index == 19 ? control->GetTargetRECT() : control->GetRECT();
    EXPECT_EQ(c.index == 19 ? static_cast<const IRasterScaleCornerDragControl*>(control)->GetGripRECT() : r, c.bounds)
        << "control " << c.index;
    EXPECT_EQ(control->GetParamIdx(), c.paramIdx) << "control " << c.index;
  }
  // The two meters and three number displays must be found by tag as the same objects attached at
  // indices 14 to 18.
  const int tags[] = {editor::kUpperMeterTag, editor::kLowerMeterTag, editor::kAttackDisplayTag,
                      editor::kReleaseDisplayTag, editor::kImpetusDisplayTag};
  const int indices[] = {14, 15, 16, 17, 18};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(graphics->GetControlWithTag(tags[i]), graphics->GetControl(indices[i]));

  // The version text: left edge at 199, centred on 11.5.
  const auto* version = dynamic_cast<const ITextControl*>(graphics->GetControl(1));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version->GetStr(), "4.1.2");
  EXPECT_EQ(version->GetRECT().L, 199.f);
  // MH is the vertical middle of the rect, so the text is centred on y = 11.5 whatever its height.
  EXPECT_NEAR(version->GetRECT().MH(), 11.5f, 1e-4f);
  EXPECT_GT(version->GetRECT().W(), 15.f);
  // The meter-source switch belongs to the group named "Meter".
  EXPECT_EQ(graphics->GetControl(3)->GetGroup(), "Meter");
}

class LayoutDrawingTest : public LayoutTest, public ::testing::WithParamInterface<float> {};

TEST_P(LayoutDrawingTest, DrawsTheBackgroundAndMovesOnlyTheChangedControl) {
  ASSERT_TRUE(resources.ok);
  {
    const float scale = GetParam();
    Open(scale);
    graphics->DrawAll();
    EXPECT_EQ(graphics->SurfaceWidth(), int(700 * scale));
    EXPECT_EQ(graphics->SurfaceHeight(), int(249 * scale));
    const std::string shot = Screenshot(scale == 1.f ? "vantor-editor-1x.png" : "vantor-editor-2x.png");
    // Every pixel is opaque: the background covers the editor.
    for (float x : {2.f, 350.f, 697.f}) {
      // The top byte of a premultiplied pixel is alpha; 0xFF at points near the corners and in the
      // middle shows nothing is left transparent.
      for (float y : {2.f, 124.f, 246.f}) EXPECT_EQ(PixelAtPoint(x, y) >> 24, 0xFFu) << shot << " at " << x << "," << y;
    }
    // Moving the Parallel knob repaints only its own area.
    const uint32_t elsewhere = PixelAtPoint(300.f, 30.f);
    delegate.SendParameterValueFromDelegate(kParallel, 1.0, true);
    // The first DrawDirty draws the moved knob; the second must find nothing dirty and report
    // false.
    EXPECT_TRUE(graphics->DrawDirty());
    EXPECT_FALSE(graphics->DrawDirty()) << "a steady editor draws nothing";
    bool knobChanged = false;
    // Searches a 41 by 41 point neighbourhood of the knob centre (366, 223) for a pixel that
    // differs between value 0 and value 1; each probe redraws at both values so the two readings
    // are fresh, and the search stops at the first difference.
    for (float dx = -20.f; dx <= 20.f && !knobChanged; dx += 1.f) {
      for (float dy = -20.f; dy <= 20.f && !knobChanged; dy += 1.f) {
        delegate.SendParameterValueFromDelegate(kParallel, 0.0, true);
        graphics->DrawDirty();
        const uint32_t atZero = PixelAtPoint(366.f + dx, 223.f + dy);
        delegate.SendParameterValueFromDelegate(kParallel, 1.0, true);
        graphics->DrawDirty();
        knobChanged = PixelAtPoint(366.f + dx, 223.f + dy) != atZero;
      }
    }
    EXPECT_TRUE(knobChanged) << "scale " << scale;
    // A point far from the knob is unchanged by all the redraws above.
    EXPECT_EQ(PixelAtPoint(300.f, 30.f), elsewhere);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, LayoutDrawingTest, ::testing::Values(1.f, 2.f));

TEST_F(LayoutTest, LowerMeterMapFollowsTheMeterParameterAtOpeningAndTheSwitchAfterwards) {
  ASSERT_TRUE(resources.ok);
  // Meter mode 1 at opening gives the lower meter the gain-reduction map while the upper keeps the
  // default; the maps are told apart by their sizes.
  Open(1.f, 1);
  auto* lower = dynamic_cast<Meter*>(graphics->GetControlWithTag(editor::kLowerMeterTag));
  auto* upper = dynamic_cast<Meter*>(graphics->GetControlWithTag(editor::kUpperMeterTag));
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(lower->GetMeterMap().size(), kGainReductionMeterMap.size());
  EXPECT_EQ(upper->GetMeterMap().size(), kDefaultMeterMap.size());

  // A host change moves the switch but not the map.
  delegate.SendParameterValueFromDelegate(kMeter, 0.0, true);
  EXPECT_EQ(lower->GetMeterMap().size(), kGainReductionMeterMap.size());
  // A click does: the switch is on (Gain Red.) after it, so the map stays GR ...
  IMouseInfo click;
  // (600, 90) lies inside the switch's bounds {596, 77, 620, 121}.
  click.x = 600.f;
  click.y = 90.f;
  graphics->OnMouseDown({click});
  graphics->OnMouseUp({click});
  EXPECT_EQ(lower->GetMeterMap().size(), kGainReductionMeterMap.size());
  // ... and the next click switches to the output map at once.
  graphics->OnMouseDown({click});
  graphics->OnMouseUp({click});
  EXPECT_EQ(lower->GetMeterMap().size(), kDefaultMeterMap.size());
  // After the two clicks the parameter is back at 0, the output map.
  EXPECT_EQ(delegate.GetParam(kMeter)->Int(), 0);
}

TEST_F(LayoutTest, NumberDisplaysShowTheRealValues) {
  ASSERT_TRUE(resources.ok);
  Open(1.f);
  // Attack 250, Release 1000 and Impetus 37 are given in real units; the checks read the frames of
  // the digits at positions 1 and 2.
  editor::UpdateNumberDisplays(*graphics, 250.0, 1000.0, 37.0);
  const auto* attack = dynamic_cast<IOdometerControl*>(graphics->GetControlWithTag(editor::kAttackDisplayTag));
  const auto* impetus = dynamic_cast<IOdometerControl*>(graphics->GetControlWithTag(editor::kImpetusDisplayTag));
  ASSERT_TRUE(attack && impetus);
  EXPECT_EQ(attack->DigitFrame(1), 20);
  EXPECT_EQ(attack->DigitFrame(2), 50);
  EXPECT_EQ(impetus->DigitFrame(1), 30);
  EXPECT_EQ(impetus->DigitFrame(2), 70);
}

TEST(LayoutWithoutResources, OpensWithANoticeInPlaceOfTheControls) {
  // An existing but empty folder, so the layout finds no artwork.
  const auto empty = std::filesystem::temp_directory_path() / "vantor-no-resources";
  std::filesystem::create_directories(empty);
  ResourceDirectory cwd(empty.c_str());
  TestEditorDelegate delegate;
  delegate.SetMakeGraphicsFunc([&]() -> IGfxContext* { return new OffscreenGraphics(delegate, 700, 249, 1.f); });
  std::string notice;
  delegate.SetLayoutFunc([&](IGfxContext* g) { notice = editor::LayoutEditor(*g, 0); });
  ASSERT_NE(delegate.OpenWindow(nullptr), nullptr);
  auto* graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  // This test program is no .clap module, so no folder can be named.
  EXPECT_EQ(notice, "Vantor cannot find its artwork (Vantor.resources beside Vantor.clap) \u2014 reinstall the plug-in");
  // Only the notice is attached, none of the twenty controls.
  EXPECT_EQ(graphics->NControls(), 1);
  // The notice is dirty at opening, so the first draw shows it.
  EXPECT_TRUE(graphics->DrawDirty());
  IMouseInfo click;
  // A click where the corner-drag grip would be, handled with only the notice attached.
  click.x = 680.f;
  click.y = 230.f;
  graphics->OnMouseDown({click});
  graphics->OnMouseUp({click});
  delegate.CloseWindow();
}

}  // namespace
}  // namespace editortest
