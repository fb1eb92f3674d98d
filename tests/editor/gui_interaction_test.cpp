// The editor in a real window driven like a user would: XTest wheel, clicks,
// double-clicks and corner drags reach the host as parameter values, audio
// moves the meters on screen, and two editors live side by side. Skipped
// without an X display.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "plugin/ParameterTable.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

using namespace quillmere;

class GuiInteractionTest : public GuiTest {
 protected:
  // After OpenParent: a new instance whose editor is up and drawn.
  void OpenShownEditor() {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  bool ValueBecomes(clap_id id, double expected, clapHost::PluginInstance* instance = nullptr) {
    clapHost::PluginInstance& p = instance ? *instance : *plugin;
    return Eventually([&] { return std::fabs(p.paramValue(id).value_or(-1.0) - expected) < 1e-6; });
  }
  // The last value the plug-in reported for `id` through request_flush and
  // flush, awaited until it equals `expected`.
  bool FlushedValueBecomes(clap_id id, double expected) {
    std::optional<double> last;
    return Eventually([&] {
      plugin->pump();
      clapHost::OutputEvents out;
      plugin->paramsFlush(nullptr, &out);
      for (const clap_event_header_t* h : out.ofType(CLAP_EVENT_PARAM_VALUE)) {
        const auto* e = reinterpret_cast<const clap_event_param_value_t*>(h);
        if (e->param_id == id) last = e->value;
      }
      return last && std::fabs(*last - expected) < 1e-6;
    });
  }
};

// Parallel is a continuous knob (host values normalised) centred at (366, 223).
TEST_F(GuiInteractionTest, WheelStepsAKnobAndADoubleClickResetsIt) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  Wheel(366, 223, 3);
  EXPECT_TRUE(ValueBecomes(kParallel, 0.03)) << plugin->paramValue(kParallel).value_or(-1.0);
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return host.calls().contains("params.request_flush");
  }));
  EXPECT_TRUE(FlushedValueBecomes(kParallel, 0.03));
  Wheel(366, 223, -1);
  EXPECT_TRUE(ValueBecomes(kParallel, 0.02));

  // Detector HPF sits above at (366, 39); its default is its minimum.
  Wheel(366, 39, 2);
  ASSERT_TRUE(ValueBecomes(kDetectorHPF, 0.02));

  DoubleClick(366, 223);
  EXPECT_TRUE(ValueBecomes(kParallel, 0.0));
  EXPECT_TRUE(FlushedValueBecomes(kParallel, 0.0));
  EXPECT_NEAR(plugin->paramValue(kDetectorHPF).value_or(-1.0), 0.02, 1e-6) << "only the clicked knob resets";
  DoubleClick(366, 39);
  EXPECT_TRUE(ValueBecomes(kDetectorHPF, 0.0));
}

TEST_F(GuiInteractionTest, SwitchClicksToggleTheirOwnParameter) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  // Clicks on the same switch land more than the double-click distance apart.
  struct Case {
    clap_id param;
    int x, y;
    double expected;
  };
  const Case clicks[] = {
      {kSidechain, 625, 40, 1.0}, {kHiRes, 48, 221, 1.0},   {kAutoMakeup, 635, 217, 1.0},
      {kMeter, 608, 99, 1.0},     {kSidechain, 645, 40, 0.0}, {kHiRes, 60, 221, 0.0},
  };
  for (const Case& c : clicks) {
    Click(c.x, c.y);
    EXPECT_TRUE(ValueBecomes(c.param, c.expected)) << "param " << c.param << " at " << c.x << "," << c.y;
  }
  EXPECT_EQ(plugin->paramValue(kRatio).value_or(-1.0), 0.0) << "no switch reaches another parameter";
  EXPECT_EQ(plugin->paramValue(kAutoMakeup).value_or(-1.0), 1.0);
}

// The ratio selector's top-left corner is at (363, 65); the points are inside
// its click regions (4:1, 8:1, 12:1, 20:1 round the knob, All In on the right)
// or outside all of them, where a click steps to the next ratio.
TEST_F(GuiInteractionTest, RatioRegionClicksSelectTheirRatio) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  struct Case {
    int x, y;
    double ratioIndex;
  };
  const Case clicks[] = {
      {24, 106, 3},  // 20:1
      {9, 39, 1},    // 8:1
      {70, 58, 4},   // All In
      {9, 75, 2},    // 12:1
      {24, 10, 0},   // 4:1
      {5, 100, 1},   // no label: next ratio
      {90, 20, 4},   // All In again, from its far corner
  };
  for (const Case& c : clicks) {
    Click(363 + c.x, 65 + c.y);
    EXPECT_TRUE(ValueBecomes(kRatio, c.ratioIndex)) << "click at " << c.x << "," << c.y << " gave "
                                                    << plugin->paramValue(kRatio).value_or(-1.0);
  }
}

TEST_F(GuiInteractionTest, ACornerDragSnapsTo125PercentAndIsRememberedOnReopen) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  const unsigned long at1x = PixelAt(200, 60);
  // The grip covers the bottom-right corner; the scale follows the pointer
  // relative to where the drag started.
  MoveTo(690, 240);
  Button(true);
  for (int step = 1; step <= 6; ++step) MoveTo(690 + step * 30, 240 + step * 10);  // ends at 1.26 x
  Button(false);
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(875, 311); }))
      << ChildSize().first << " x " << ChildSize().second;
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(gui->get_size(plugin->clap(), &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(875u, 311u));
  // The same point of the picture now lies at 1.25 times the pixel position
  // (the artwork is resampled for the new scale: small channel differences).
  const auto close = [](unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    }
    return true;
  };
  EXPECT_TRUE(Eventually([&] { return close(PixelAt(250, 75), at1x); })) << std::hex << at1x << " " << PixelAt(250, 75);

  gui->destroy(plugin->clap());
  std::ifstream prefs(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt");
  std::string line;
  std::getline(prefs, line);
  EXPECT_EQ(line, "1.2500");

  // A new instance reads the remembered scale.
  plugin.reset();
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  EXPECT_EQ(ChildSize(), std::make_pair(875, 311));
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
}

// Processing runs on this thread between screenshots; the editor's timers pick
// the levels up on their own.
TEST_F(GuiInteractionTest, LoudAudioMovesBothMeters) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  plugin->startProcessing();
  clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
  const auto upper = [&] { return Pixels(460, 50, 130, 56); };
  const auto lower = [&] { return Pixels(460, 135, 130, 56); };

  // Silence until the picture stands still.
  std::vector<unsigned long> silentUpper, silentLower;
  ASSERT_TRUE(Eventually([&] {
    for (int i = 0; i < 4; ++i) plugin->process(buffers);
    const auto u = upper(), l = lower();
    const bool still = !u.empty() && u == silentUpper && l == silentLower;
    silentUpper = u;
    silentLower = l;
    return still;
  }));

  for (uint32_t ch = 0; ch < 2; ++ch) {
    for (uint32_t i = 0; i < 256; ++i) buffers.setInput(0, ch, i, (i / 24) % 2 ? 0.7f : -0.7f);
  }
  bool upperMoved = false, lowerMoved = false;
  EXPECT_TRUE(Eventually([&] {
    for (int i = 0; i < 4; ++i) plugin->process(buffers);
    upperMoved = upperMoved || upper() != silentUpper;
    lowerMoved = lowerMoved || lower() != silentLower;
    return upperMoved && lowerMoved;
  }));
  EXPECT_TRUE(upperMoved);
  EXPECT_TRUE(lowerMoved);
  plugin->stopProcessing();
  plugin->deactivate();
}

TEST_F(GuiInteractionTest, TwoInstancesDrawAndCloseIndependently) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  clapHost::Host secondHost;
  std::string error;
  auto second = clapHost::PluginInstance::create(module, secondHost, "com.quillmereaudio.vantor", &error);
  ASSERT_TRUE(second) << error;
  const auto* secondGui = second->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
  ASSERT_NE(secondGui, nullptr);
  const int secondTop = 620;
  const Window secondParent = MakeParent(0, secondTop);

  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_NO_FATAL_FAILURE(OpenEditorIn(*second, secondGui, secondParent));
  EXPECT_EQ(ChildSize(secondParent), std::make_pair(700, 249));
  ASSERT_TRUE(Eventually([&] { return BackgroundShown() && BackgroundShown(secondParent); }));
  // Both show the same picture: a patch with the background and a knob.
  EXPECT_TRUE(Eventually([&] {
    const auto first = Pixels(100, 0, 120, 80), other = Pixels(100, 0, 120, 80, secondParent);
    return !first.empty() && first == other;
  }));

  // A click reaches only the editor under the pointer.
  Click(625, secondTop + 40);
  EXPECT_TRUE(ValueBecomes(kSidechain, 1.0, second.get()));
  EXPECT_EQ(plugin->paramValue(kSidechain).value_or(-1.0), 0.0);

  gui->destroy(plugin->clap());
  gui = nullptr;  // destroyed once only
  EXPECT_EQ(Child(), 0u);
  ASSERT_NE(Child(secondParent), 0u);
  Click(645, secondTop + 40);
  EXPECT_TRUE(ValueBecomes(kSidechain, 0.0, second.get())) << "the other editor still works";

  secondGui->destroy(second->clap());
  EXPECT_EQ(Child(secondParent), 0u);
  second.reset();
  XDestroyWindow(display, secondParent);
}

}  // namespace
}  // namespace editortest
