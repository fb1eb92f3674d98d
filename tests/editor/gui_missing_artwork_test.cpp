// A plug-in installed without its artwork, or with a damaged picture: the
// editor says what is missing and where it looked, in its own window and once
// in the host's log, and the instance goes on processing, taking parameters
// and saving its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

struct BrokenInstall {
  const char* name;
  bool withResources;        // copy the built resource folder beside the module
  const char* damagedFile;   // ... and cut this file short
  const char* expectedStart; // the message, up to the folder
};

const BrokenInstall kBrokenInstalls[] = {
    {"NoResourceFolder", false, nullptr, "Vantor cannot find its artwork in "},
    {"DamagedKnobPicture", true, "knob.png", "Vantor cannot load knob.png from "},
};

class GuiMissingArtworkTest : public GuiTest, public ::testing::WithParamInterface<BrokenInstall> {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    const BrokenInstall& install = GetParam();
    installDir = prefsDir / "install" / install.name;  // removed with the preferences
    fs::create_directories(installDir);
    fs::copy_file(VANTOR_MODULE_PATH, installDir / "Vantor.clap");
    if (install.withResources) {
      fs::copy(VANTOR_RESOURCES_DIR, installDir / "Vantor.resources", fs::copy_options::recursive);
      if (install.damagedFile) fs::resize_file(installDir / "Vantor.resources" / install.damagedFile, 100);
    }
    std::string error;
    module = clapHost::Module::load((installDir / "Vantor.clap").string(), &error);
    ASSERT_TRUE(module) << error;
  }

  std::vector<std::string> LoggedArtworkProblems() const {
    std::vector<std::string> lines;
    for (const clapHost::LogMessage& m : host.logMessages()) {
      if (m.text.find("artwork") != std::string::npos || m.text.find("reinstall") != std::string::npos) {
        lines.push_back(m.text);
      }
    }
    return lines;
  }

  fs::path installDir;
};

TEST_P(GuiMissingArtworkTest, TheEditorTellsWhatIsMissingAndTheInstanceKeepsWorking) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_EQ(ChildSize(), std::make_pair(700, 249));

  const std::string expected =
      GetParam().expectedStart + (installDir / "Vantor.resources").string() + " \u2014 reinstall the plug-in";
  EXPECT_EQ(LoggedArtworkProblems(), std::vector<std::string>{expected});

  // A plain background with three lines of dark text across the middle.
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
  auto isDark = [](unsigned long p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100; };
  int textLines = 0;
  bool inLine = false;
  size_t darkPixels = 0;
  for (int y = 0; y < 249; ++y) {
    const auto row = shown.begin() + y * 700;
    const auto dark = size_t(std::count_if(row, row + 700, isDark));
    darkPixels += dark;
    if (dark > 0 && !inLine) ++textLines;
    inLine = dark > 0;
  }
  EXPECT_EQ(textLines, 3) << "the message should read as three lines";
  EXPECT_GT(darkPixels, 1000u) << "too little text";

  // Reopening tells the user again, the log only once.
  ASSERT_TRUE(gui->hide(plugin->clap()));
  ASSERT_TRUE(gui->show(plugin->clap()));
  EXPECT_TRUE(Eventually([&] { return PixelAt(2, 2) == background->first; }));
  EXPECT_EQ(LoggedArtworkProblems().size(), 1u);

  // Audio, parameters and state as ever.
  clapHost::InputEvents events;
  events.paramValue(0, 0, 0.25);  // Threshold, normalised as the host sees it
  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  ASSERT_TRUE(plugin->startProcessing());
  clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
  for (uint32_t ch = 0; ch < 2; ++ch) {
    for (uint32_t i = 0; i < 256; ++i) buffers.setInput(0, ch, i, (i / 24) % 2 ? 0.5f : -0.5f);
  }
  EXPECT_NE(plugin->process(buffers, &events), CLAP_PROCESS_ERROR);
  for (int i = 0; i < 20; ++i) plugin->process(buffers);
  double outputEnergy = 0.0;
  for (uint32_t i = 0; i < 256; ++i) outputEnergy += buffers.output(0, 0, i) * buffers.output(0, 0, i);
  EXPECT_GT(outputEnergy, 0.0);
  plugin->stopProcessing();
  plugin->deactivate();
  EXPECT_NEAR(plugin->paramValue(0).value_or(-1.0), 0.25, 1e-9);
  const auto state = plugin->saveState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->size(), 96u);
}

INSTANTIATE_TEST_SUITE_P(BrokenInstalls, GuiMissingArtworkTest, ::testing::ValuesIn(kBrokenInstalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editortest
