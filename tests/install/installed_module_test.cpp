// An installed Vantor.clap, wherever an installation put it (the module named
// by VANTOR_MODULE_UNDER_TEST): the host finds the plug-in, it processes a
// block, and its editor opens with the real artwork, not a message about
// missing files.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "host/AudioBuffers.h"
#include "plugin/editor/CompareButtonsControl.h"
#include "tests/editor/GuiTestFixture.h"
#include "tools/assets/ArtworkGeometry.h"
#include "tools/assets/PresetBarGeometry.h"

namespace editortest {
namespace {

class InstalledModuleTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    const char* path = std::getenv("VANTOR_MODULE_UNDER_TEST");
    ASSERT_TRUE(path && *path) << "set VANTOR_MODULE_UNDER_TEST to the installed Vantor.clap";
    std::string error;
    module = clapHost::Module::load(path, &error);
    ASSERT_TRUE(module) << error;
  }
};

TEST_F(InstalledModuleTest, OffersVantorAndProcessesABlock) {
  const auto descriptors = module->pluginDescriptors();
  ASSERT_EQ(descriptors.size(), 1u);
  EXPECT_STREQ(descriptors[0]->id, "com.quillmereaudio.vantor");
  EXPECT_STREQ(descriptors[0]->name, "Vantor");
  EXPECT_STREQ(descriptors[0]->version, VANTOR_VERSION);

  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  ASSERT_TRUE(plugin->startProcessing());
  clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
  for (uint32_t ch = 0; ch < 2; ++ch) {
    for (uint32_t i = 0; i < 256; ++i) buffers.setInput(0, ch, i, 0.5 * std::sin(0.05 * i));
  }
  EXPECT_NE(plugin->process(buffers), CLAP_PROCESS_ERROR);
  double energy = 0.0;
  for (uint32_t ch = 0; ch < 2; ++ch) {
    for (uint32_t i = 0; i < 256; ++i) {
      ASSERT_TRUE(std::isfinite(buffers.output(0, ch, i)));
      energy += buffers.output(0, ch, i) * buffers.output(0, ch, i);
    }
  }
  EXPECT_GT(energy, 0.0);
  plugin->stopProcessing();
  plugin->deactivate();
}

// The background picture as the build drew it: opaque RGB at (x, y).
class BackgroundPicture {
 public:
  BackgroundPicture()
      : mSurface(cairo_image_surface_create_from_png(VANTOR_RESOURCES_DIR "/vantor_bg2.png")) {}
  ~BackgroundPicture() { cairo_surface_destroy(mSurface); }
  bool ok() const { return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  unsigned long At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }

 private:
  cairo_surface_t* mSurface;
};

// What the editor draws over the background with vectors rather than
// artwork: the A/B compare buttons beside the preset bar, the graph's pill at
// the foot of the face and the live curve picture in the left column (the
// editor's layout places them there), with a point around each for what
// their anti-aliased edges and shadows reach.
constexpr quillmere::art::RectPt kVectorDrawnAreas[] = {
    {quillmere::editor::kCompareButtonsX, quillmere::editor::kCompareButtonsY,
     quillmere::editor::kCompareButtonsX + 2.0 * quillmere::editor::kCompareButtonWidth,
     quillmere::editor::kCompareButtonsY + quillmere::editor::kCompareButtonsHeight},
    {262.0, 225.0, 330.0, 241.0},
    {22.0, 92.0, 82.0, 152.0},
};

// Where only the background shows: outside every control, the version text,
// the preset bar and the corner grip.
bool OnlyBackgroundAt(int x, int y) {
  using namespace quillmere::art;
  const RectPt point{double(x), double(y), x + 1.0, y + 1.0};
  for (size_t i = 1; i < kPlacements.size(); ++i) {
    if (kPlacements[i].bounds().overlaps(point)) return false;
  }
  for (const RectPt& area : kVectorDrawnAreas) {
    if (RectPt{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1}.overlaps(point)) return false;
  }
  return !kVersionTextArea.overlaps(point) && !kCornerGripArea.overlaps(point) && !kPresetBarArea.overlaps(point);
}

TEST_F(InstalledModuleTest, TheEditorOpensWithItsArtwork) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const BackgroundPicture background;
  ASSERT_TRUE(background.ok());
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_EQ(ChildSize(), std::make_pair(700, 249));
  for (const clapHost::LogMessage& m : host.logMessages()) ADD_FAILURE() << "logged: " << m.text;

  std::vector<unsigned long> shown;
  size_t checked = 0, matching = 0, colours = 0;
  Eventually([&] {
    shown = Pixels(0, 0, 700, 249);
    if (shown.empty()) return false;
    checked = matching = 0;
    for (int y = 1; y < 249; y += 6) {
      for (int x = 1; x < 700; x += 6) {
        if (!OnlyBackgroundAt(x, y)) continue;
        ++checked;
        matching += shown[size_t(y) * 700 + size_t(x)] == background.At(x, y) ? 1 : 0;
      }
    }
    colours = std::set<unsigned long>(shown.begin(), shown.end()).size();
    return matching == checked && colours > 500;
  });
  EXPECT_GT(checked, 1000u);
  EXPECT_EQ(matching, checked) << "the background picture is not where it belongs";
  // Knobs, sliders, meters and digits, anti-aliased: a picture, not a notice.
  EXPECT_GT(colours, 500u);
}

}  // namespace
}  // namespace editortest
