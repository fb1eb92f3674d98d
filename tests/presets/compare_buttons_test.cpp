// The A/B compare buttons in a real editor window, clicked with XTest: a click
// on the other letter switches the setting (the host hears every parameter
// move), a right-click offers the switch and both copies, the lit letter
// follows the live setting whoever switched it, and the preset bar names each
// setting's own preset. Skipped without an X display.
#include <cstring>
#include <functional>

#include "plugin/editor/CompareButtonsControl.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

using quillmere::editor::kCompareButtonsHeight;
using quillmere::editor::kCompareButtonsX;
using quillmere::editor::kCompareButtonsY;
using quillmere::editor::kCompareButtonWidth;

constexpr clap_id kThreshold = 0, kParallel = 5, kNumParams = 12;
constexpr clap_id kSwitchToA = 10;
const int kButtonY = int(kCompareButtonsY + kCompareButtonsHeight / 2);
const int kAX = int(kCompareButtonsX + kCompareButtonWidth / 2);
const int kBX = int(kCompareButtonsX + kCompareButtonWidth * 1.5f);
// The preset bar beside them: 96 x 17 points at (234, 3).
constexpr int kBarL = 234, kBarT = 3, kBarW = 96, kBarH = 17;

class CompareButtonsTest : public GuiTest {
 protected:
  void OpenShownEditor() {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  std::vector<unsigned long> ButtonPixels() {
    return Pixels(int(kCompareButtonsX), int(kCompareButtonsY), int(2 * kCompareButtonWidth), int(kCompareButtonsHeight));
  }
  std::vector<unsigned long> BarPixels() { return Pixels(kBarL, kBarT, kBarW, kBarH); }
  // Waits, running the host's main thread, until the pixels settle on a
  // picture other than `before`; returns it.
  std::vector<unsigned long> ChangedFrom(const std::vector<unsigned long>& before,
                                         const std::function<std::vector<unsigned long>()>& grab) {
    std::vector<unsigned long> now;
    Eventually([&] {
      plugin->pump();
      now = grab();
      return !now.empty() && now != before;
    });
    std::this_thread::sleep_for(150ms);
    plugin->pump();
    return grab();
  }
  std::vector<unsigned long> ButtonsChangedFrom(const std::vector<unsigned long>& before) {
    return ChangedFrom(before, [this] { return ButtonPixels(); });
  }
  std::vector<unsigned long> BarChangedFrom(const std::vector<unsigned long>& before) {
    return ChangedFrom(before, [this] { return BarPixels(); });
  }
  std::vector<double> Live() {
    std::vector<double> values(kNumParams);
    const auto state = plugin->saveState();
    if (state && state->size() >= values.size() * 8) std::memcpy(values.data(), state->data(), values.size() * 8);
    return values;
  }
  // The gestures and values the instance sent the host since the last call.
  size_t EventsToHost() {
    clapHost::OutputEvents out;
    plugin->paramsFlush(nullptr, &out);
    return out.size();
  }
  void LoadFactoryPreset(const char* key) {
    const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    ASSERT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key));
  }
};

TEST_F(CompareButtonsTest, AClickSwitchesAndTheLitLetterFollowsTheLiveSetting) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> aLit = ButtonPixels();
  clapHost::InputEvents in;
  in.paramValue(0, kThreshold, 0.5);
  plugin->paramsFlush(&in, nullptr);
  const std::vector<double> a = Live();
  EventsToHost();

  Click(kAX, kButtonY);
  std::this_thread::sleep_for(100ms);
  plugin->pump();
  EXPECT_EQ(ButtonPixels(), aLit) << "a click on the live letter does nothing";
  EXPECT_EQ(EventsToHost(), 0u);

  Click(kBX, kButtonY);
  const std::vector<unsigned long> bLit = ButtonsChangedFrom(aLit);
  EXPECT_NE(bLit, aLit);
  EXPECT_EQ(Live(), a) << "B starts as a copy of A";
  EXPECT_EQ(EventsToHost(), 3u * kNumParams) << "a gesture per parameter";

  // B edited by the host, then A again from the letter: A comes back.
  in.clear();
  in.paramValue(0, kParallel, 0.75);
  plugin->paramsFlush(&in, nullptr);
  const std::vector<double> b = Live();
  Click(kAX, kButtonY);
  EXPECT_EQ(ButtonsChangedFrom(bLit), aLit);
  EXPECT_EQ(Live(), a);

  // The host's menu switches too; the letters follow.
  const auto* menu = plugin->extension<clap_plugin_context_menu>(CLAP_EXT_CONTEXT_MENU);
  const clap_context_menu_target global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
  ASSERT_TRUE(menu->perform(plugin->clap(), &global, kSwitchToA + 1));
  EXPECT_EQ(ButtonsChangedFrom(aLit), bLit);
  EXPECT_EQ(Live(), b);
}

// A right-click opens a menu under the buttons (rows of 15 points after a
// 3-point margin): the switch, then both copies.
TEST_F(CompareButtonsTest, ARightClickOffersTheSwitchAndBothCopies) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  const auto choose = [&](int row) {
    MoveTo(kBX, kButtonY);
    Button(true, 3);
    Button(false, 3);
    std::this_thread::sleep_for(150ms);
    const int y = int(kCompareButtonsY + kCompareButtonsHeight) + 3 + 15 * row + 7;
    MoveTo(kAX + 20, y);
    std::this_thread::sleep_for(50ms);
    Click(kAX + 20, y);
  };
  const auto hostSets = [&](clap_id id, double value) {
    clapHost::InputEvents in;
    in.paramValue(0, id, value);
    plugin->paramsFlush(&in, nullptr);
  };
  hostSets(kThreshold, 0.5);
  const std::vector<double> a = Live();
  Click(kBX, kButtonY);
  ASSERT_TRUE(Eventually([&] {
    plugin->pump();
    return EventsToHost() > 0;
  }));
  hostSets(kParallel, 0.75);
  const std::vector<double> b = Live();
  ASSERT_NE(a, b);

  choose(1);  // Copy A to B, onto the live B
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return Live() == a;
  }));
  hostSets(kParallel, 0.75);
  choose(0);  // Switch to A
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return Live() == a;
  }));
  choose(2);  // Copy B to A, onto the live A
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return Live() == b;
  }));
}

TEST_F(CompareButtonsTest, ThePresetBarNamesEachSettingsOwnPreset) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> nothingLoaded = BarPixels();
  LoadFactoryPreset("1");
  const std::vector<unsigned long> first = BarChangedFrom(nothingLoaded);

  Click(kBX, kButtonY);
  std::this_thread::sleep_for(300ms);
  plugin->pump();
  EXPECT_EQ(BarPixels(), first) << "B, a copy of A, names A's preset";
  LoadFactoryPreset("6");
  const std::vector<unsigned long> sixth = BarChangedFrom(first);

  Click(kAX, kButtonY);
  EXPECT_EQ(BarChangedFrom(sixth), first) << "A's preset, unmodified";
  Click(kBX, kButtonY);
  EXPECT_EQ(BarChangedFrom(first), sixth);
}

}  // namespace
}  // namespace editortest
