// The value readout on Vantor's own layout, drawn offscreen with the built
// artwork: its text is the parameter's value as the host shows it, it sits
// beside the control and inside the editor at every scale, it follows drags,
// the wheel and a resting pointer, and when it goes, the pixels under it are
// exactly those from before.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "plugin/editor/EditorLayout.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;
using namespace std::chrono_literals;

class ReadoutTest : public ::testing::Test {
 protected:
  void Open(float scale) {
    delegate.SetMakeGraphicsFunc([this, scale]() -> IGfxContext* {
      return new OffscreenGraphics(delegate, editor::kEditorWidthPt, editor::kEditorHeightPt, scale);
    });
    delegate.SetLayoutFunc([](IGfxContext* g) { editor::LayoutEditor(*g, 0); });
    ASSERT_NE(delegate.OpenWindow(nullptr), nullptr);
    graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
    // The delegate reopens at the scale of its last editor: set this one's.
    graphics->Resize(editor::kEditorWidthPt, editor::kEditorHeightPt, scale);
    graphics->DrawDirty();
  }
  void TearDown() override { delegate.CloseWindow(); }
  std::vector<uint32_t> Surface() const {
    cairo_surface_t* s = graphics->GetSurface();
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s), h = graphics->SurfaceHeight(), w = graphics->SurfaceWidth();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
      std::memcpy(&pixels[size_t(y) * size_t(w)], cairo_image_surface_get_data(s) + y * stride, size_t(w) * 4);
    }
    return pixels;
  }
  static IMouseInfo At(float x, float y, float dX = 0.f, float dY = 0.f) {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.dX = dX;
    info.dY = dY;
    info.ms.L = true;
    return info;
  }
  const IValueReadoutControl& Readout() const { return graphics->GetReadout(); }

  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  TestEditorDelegate delegate;
  OffscreenGraphics* graphics = nullptr;
};

TEST_F(ReadoutTest, ADragShowsTheHostsTextBesideTheControlAtEveryScale) {
  ASSERT_TRUE(resources.ok);
  for (float scale : {0.5f, 1.f, 4.f}) {
    SCOPED_TRACE(scale);
    Open(scale);
    // Threshold: the slider along the top edge, so the label goes below it.
    const IRECT slider(422, 5, 598, 35);
    graphics->OnMouseDown({At(510, 20)});
    graphics->OnMouseDrag({At(466, 20, -44.f, 0.f)});
    graphics->DrawDirty();
    ASSERT_TRUE(Readout().IsShown());
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f dB", delegate.GetParam(kThreshold)->Value());
    EXPECT_EQ(Readout().GetReadoutText(), expected);
    EXPECT_NE(Readout().GetReadoutText(), "0.0 dB") << "the drag moved it";
    const IRECT plate = Readout().GetRECT();
    EXPECT_GE(plate.T, slider.B) << "below, as there is no room above";
    EXPECT_TRUE(IRECT(0, 0, 700, 249).Contains(plate));
    EXPECT_GE(plate.H() * scale, 11.f) << "legible pixels";
    EXPECT_LE(plate.H() * scale, 50.f);
    graphics->OnMouseUp({At(466, 20)});
    delegate.CloseWindow();
  }

  // The ratio's readout shows its name; the compensation slider at the bottom
  // edge gets it above.
  Open(1.f);
  graphics->OnMouseWheel(411, 121, {}, 1.f);
  EXPECT_EQ(Readout().GetReadoutText(), "4:1");
  graphics->OnMouseWheel(512, 212, {}, 1.f);
  EXPECT_EQ(Readout().GetReadoutText(), "0.4 dB");
  EXPECT_LE(Readout().GetRECT().B, 197.f);
}

TEST_F(ReadoutTest, ItGoesAfterALingerAndLeavesThePixelsAsTheyWere) {
  ASSERT_TRUE(resources.ok);
  Open(1.f);
  const std::vector<uint32_t> before = Surface();

  // The wheel up and down again: the knob ends where it was, the label shows.
  graphics->OnMouseWheel(366, 223, {}, 1.f);
  graphics->OnMouseWheel(366, 223, {}, -1.f);
  EXPECT_EQ(Readout().GetReadoutText(), "0.00 %");
  ASSERT_TRUE(graphics->DrawDirty());
  EXPECT_NE(Surface(), before);
  EXPECT_FALSE(graphics->DrawDirty()) << "a shown label draws once";
  std::this_thread::sleep_for(std::chrono::milliseconds(int(IGfxContext::kReadoutLingerMs)) + 100ms);
  ASSERT_TRUE(graphics->DrawDirty());
  EXPECT_FALSE(Readout().IsShown());
  EXPECT_EQ(Surface(), before) << "the label's area is restored exactly";
  EXPECT_FALSE(graphics->DrawDirty());

  // A pointer resting on a knob: nothing at once, the label after the wait,
  // gone a while after the pointer leaves.
  IMouseMod none;
  graphics->OnMouseOver(366, 39, none);
  graphics->DrawDirty();
  EXPECT_FALSE(Readout().IsShown());
  std::this_thread::sleep_for(std::chrono::milliseconds(int(IGfxContext::kReadoutHoverMs)) + 100ms);
  graphics->DrawDirty();
  ASSERT_TRUE(Readout().IsShown());
  EXPECT_EQ(Readout().GetReadoutText(), "Off");
  graphics->OnMouseOver(300, 10, none);  // the background
  graphics->DrawDirty();
  EXPECT_TRUE(Readout().IsShown());
  std::this_thread::sleep_for(std::chrono::milliseconds(int(IGfxContext::kReadoutLingerMs)) + 100ms);
  graphics->DrawDirty();
  EXPECT_FALSE(Readout().IsShown());
  EXPECT_EQ(Surface(), before);
}

}  // namespace
}  // namespace editortest
