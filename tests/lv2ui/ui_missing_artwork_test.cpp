// A bundle installed without its artwork, or with a damaged picture: the LV2
// UI still opens, and the editor in it says what is missing instead of
// drawing controls; dragging where a knob would be sends nothing.
#include <algorithm>
#include <map>

#include "tests/lv2ui/Lv2UiFixture.h"

namespace lv2uitest {
namespace {

struct BrokenBundle {
  const char* name;
  bool withResources;       // copy the resource folder into the bundle
  const char* damagedFile;  // ... and cut this file short
};

class Lv2UiMissingArtworkTest : public Lv2UiTest, public ::testing::WithParamInterface<BrokenBundle> {
 protected:
  void SetUp() override {
    Lv2UiTest::SetUp();
    // Removed with the test's data folder.
    bundleDir = dataDir / "install" / GetParam().name / "Vantor.lv2";
    fs::create_directories(bundleDir);
    for (const auto& entry : fs::directory_iterator(VANTOR_LV2_BUNDLE_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), bundleDir / entry.path().filename());
    }
    const fs::path resources = fs::path(VANTOR_LV2_BUNDLE_DIR) / "Vantor.resources";
    if (GetParam().withResources) {
      fs::copy(resources, bundleDir / "Vantor.resources", fs::copy_options::recursive);
      if (GetParam().damagedFile) fs::resize_file(bundleDir / "Vantor.resources" / GetParam().damagedFile, 100);
    }
  }
};

const BrokenBundle kBrokenBundles[] = {
    {"NoResourceFolder", false, nullptr},
    {"DamagedKnobPicture", true, "knob.png"},
};

INSTANTIATE_TEST_SUITE_P(Lv2Ui, Lv2UiMissingArtworkTest, ::testing::ValuesIn(kBrokenBundles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Lv2UiMissingArtworkTest, TheUiOpensAndTheEditorSaysWhatIsMissing) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(StartPlugin(kStereoUri));
  ASSERT_TRUE(OpenUi(kStereoUri, true));
  EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
  // A plain background with some dark text on it.
  std::vector<unsigned long> shown;
  std::map<unsigned long, size_t> histogram;
  ASSERT_TRUE(Eventually([&] {
    shown = Pixels(0, 0, 700, 249);
    histogram.clear();
    for (unsigned long p : shown) ++histogram[p];
    return !shown.empty() && histogram.size() > 2;
  })) << "nothing was drawn";
  const auto background = std::max_element(histogram.begin(), histogram.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_GT(background->second, shown.size() * 8 / 10) << "not a plain background";

  MoveTo(366, 223);
  Button(true);
  MoveTo(366, 180);
  Button(false);
  PumpFor(200ms);
  EXPECT_TRUE(writes.empty());
}

}  // namespace
}  // namespace lv2uitest
