// The editor's window on screen, pixel for pixel, against the same layout
// drawn offscreen (where each control's place is checked one by one): what the
// GL presentation shows at scale 1 and 2 is exactly the laid-out picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "plugin/editor/CompareButtonsControl.h"
#include "plugin/editor/EditorLayout.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/GraphTestSupport.h"
#include "tests/editor/GuiTestFixture.h"
#include "tools/assets/PresetBarGeometry.h"

namespace editortest {
namespace {

using namespace quillmere;

// The editor as it opens, drawn offscreen at `scale`: opaque RGB row by row.
std::vector<unsigned long> OffscreenPicture(float scale) {
  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  if (!resources.ok) return {};
  TestEditorDelegate delegate;
  // The face's curve and the graph's toggle as the defaults show them, the graph closed.
  TestGraphSource graph;
  delegate.SetMakeGraphicsFunc([&]() -> IGfxContext* {
    return new OffscreenGraphics(delegate, editor::kEditorWidthPt, editor::kEditorHeightPt, scale);
  });
  delegate.SetLayoutFunc([&](IGfxContext* g) { editor::LayoutEditor(*g, 0, &graph, false); });
  if (!delegate.OpenWindow(nullptr)) return {};
  auto* graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  // The plug-in's idle feed shows the default Attack, Release and Impetus.
  editor::UpdateNumberDisplays(*graphics, delegate.GetParam(kAttack)->Value(), delegate.GetParam(kRelease)->Value(),
                               delegate.GetParam(kImpetus)->Value());
  graphics->DrawAll();
  std::vector<unsigned long> pixels;
  for (int y = 0; y < graphics->SurfaceHeight(); ++y) {
    for (int x = 0; x < graphics->SurfaceWidth(); ++x) pixels.push_back(graphics->PixelAt(x, y) & 0xFFFFFF);
  }
  delegate.CloseWindow();
  return pixels;
}

class GuiScreenshotTest : public GuiTest, public ::testing::WithParamInterface<double> {};

TEST_P(GuiScreenshotTest, TheWindowShowsTheLaidOutPicture) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const double scale = GetParam();
  const int width = int(700 * scale), height = int(249 * scale);
  const std::vector<unsigned long> expected = OffscreenPicture(float(scale));
  ASSERT_EQ(expected.size(), size_t(width) * size_t(height));

  // The editor's own scale, as the user left it.
  fs::create_directories(prefsDir / "Quillmere Audio/Preferences");
  std::ofstream(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt") << scale << "\n";
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_EQ(ChildSize(), std::make_pair(width, height));
  // The preset bar and the A/B compare buttons beside it show the
  // instance's preset and setting (tested on their own): left out of both
  // pictures.
  const auto withoutPresetBar = [&](std::vector<unsigned long> pixels) {
    const auto& bar = art::kPresetBarArea;
    const float buttonsRight = editor::kCompareButtonsX + 2.f * editor::kCompareButtonWidth;
    const float buttonsBottom = editor::kCompareButtonsY + editor::kCompareButtonsHeight;
    const struct {
      float left, top, right, bottom;
    } areas[] = {{float(bar.left), float(bar.top), float(bar.right), float(bar.bottom)},
                 {editor::kCompareButtonsX, editor::kCompareButtonsY, buttonsRight, buttonsBottom}};
    for (const auto& area : areas)
      for (int y = int(area.top * scale); y < int(area.bottom * scale) && !pixels.empty(); ++y)
        for (int x = int(area.left * scale); x < int(area.right * scale); ++x)
          pixels[size_t(y) * size_t(width) + size_t(x)] = 0;
    return pixels;
  };
  const std::vector<unsigned long> expectedOutsideBar = withoutPresetBar(expected);
  std::vector<unsigned long> shown;
  const bool same = Eventually([&] {
    shown = withoutPresetBar(Pixels(0, 0, width, height));
    return shown == expectedOutsideBar;
  });
  if (!same && shown.size() == expected.size()) {
    size_t differing = 0, first = 0;
    for (size_t i = shown.size(); i-- > 0;) {
      if (shown[i] != expectedOutsideBar[i]) {
        ++differing;
        first = i;
      }
    }
    std::ostringstream where;
    where << differing << " pixels differ, the first at (" << first % size_t(width) << ", " << first / size_t(width)
          << "): " << std::hex << shown[first] << " shown, " << expectedOutsideBar[first] << " laid out";
    ADD_FAILURE() << where.str();
  }
  EXPECT_TRUE(same);
}

INSTANTIATE_TEST_SUITE_P(Scales, GuiScreenshotTest, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace editortest
