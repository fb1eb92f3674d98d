// clap.gui through the project's host acting as a DAW: the built module, a
// parent window of the test's own on a real X server, and the host's order of
// calls. Pointer input comes from XTest. Skipped without an X display.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

constexpr clap_id kThreshold = 0, kAttack = 3, kRelease = 4, kParallel = 5, kImpetus = 9;

TEST_F(GuiTest, AnswersWithoutAWindow) {
  CreatePlugin();
  const clap_plugin_t* p = plugin->clap();
  EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WAYLAND, false));
  EXPECT_FALSE(gui->is_api_supported(p, nullptr, false));
  const char* api = nullptr;
  bool floating = false;
  EXPECT_FALSE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_FALSE(gui->can_resize(p));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 700u);
  EXPECT_EQ(h, 249u);
  // X11 sizes are physical pixels: a host on a HiDPI screen learns the size
  // of the window to build before it builds it.
  EXPECT_TRUE(gui->set_scale(p, 2.0));
  EXPECT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 1400u);
  EXPECT_EQ(h, 498u);
  EXPECT_TRUE(gui->set_scale(p, 1.0));
  w = 100;
  h = 2000;
  EXPECT_TRUE(gui->adjust_size(p, &w, &h));
  EXPECT_EQ(w, 233u);
  EXPECT_EQ(h, 747u);
  clap_window_t wayland{CLAP_WINDOW_API_WAYLAND, {}};
  EXPECT_FALSE(gui->set_parent(p, nullptr));
  EXPECT_FALSE(gui->set_parent(p, &wayland));
  EXPECT_FALSE(gui->show(p));  // no parent yet
}

TEST_F(GuiTest, OpensAt700By249DrawsAndSurvivesHideShowAndDestroy) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  OpenEditor();
  EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));

  EXPECT_TRUE(gui->hide(plugin->clap()));
  EXPECT_EQ(Child(), 0u) << "hiding destroys the window";
  EXPECT_TRUE(gui->show(plugin->clap()));
  EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));

  gui->destroy(plugin->clap());
  EXPECT_EQ(Child(), 0u);
  EXPECT_FALSE(gui->show(plugin->clap()));
  // Closing stored the scale in use.
  std::ifstream prefs(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt");
  std::string line;
  std::getline(prefs, line);
  EXPECT_EQ(line, "1.0000");
  gui = nullptr;
}

TEST_F(GuiTest, AHostSizeOf1400By498DrawsAt200Percent) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  OpenEditor();
  ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  const unsigned long at1x = PixelAt(200, 60);
  EXPECT_TRUE(gui->set_size(plugin->clap(), 1400, 498));
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(1400, 498); }));
  // The same point of the picture now lies at twice the pixel position.
  // The @2x artwork is resampled separately, so allow small channel differences.
  const auto close = [](unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    }
    return true;
  };
  EXPECT_TRUE(Eventually([&] { return close(PixelAt(400, 120), at1x); })) << std::hex << at1x << " " << PixelAt(400, 120);

  // Drawn from the @2x artwork at once: the same picture as an editor that
  // opens at 200 % (the scale it remembers on closing).
  const auto patch = [&] { return Pixels(300, 60, 500, 300); };
  std::vector<unsigned long> resized;
  ASSERT_TRUE(Eventually([&] {
    const auto now = patch();
    const bool still = !now.empty() && now == resized;
    resized = now;
    return still;
  }));
  gui->destroy(plugin->clap());
  OpenEditor();
  ASSERT_EQ(ChildSize(), std::make_pair(1400, 498));
  EXPECT_TRUE(Eventually([&] { return patch() == resized; })) << "the host's size left the 1x artwork enlarged";
}

TEST_F(GuiTest, AScreenScaleSetBeforeTheParentOpensTheEditorAtThatScale) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  OpenEditor(2.0);
  EXPECT_EQ(ChildSize(), std::make_pair(1400, 498));
  // get_size told the host that size before it made the window.
  EXPECT_FALSE(host.calls().contains("gui.request_resize"));
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
  // A point keeps its place in the picture: the Parallel knob's centre is now at (732, 446).
  Wheel(732, 446, 2);
  EXPECT_TRUE(Eventually([&] { return std::fabs(plugin->paramValue(kParallel).value_or(-1.0) - 0.02) < 1e-6; }));

  for (double unusable : {0.0, -1.0, std::nan(""), 1e300}) {
    EXPECT_FALSE(gui->set_scale(plugin->clap(), unusable)) << unusable;
  }
  EXPECT_EQ(ChildSize(), std::make_pair(1400, 498));
}

TEST_F(GuiTest, ASizeSetBeforeTheParentAndTheRememberedScaleApplyAtOpening) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  fs::create_directories(prefsDir / "Quillmere Audio/Preferences");
  std::ofstream(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt") << "1.5000\n";
  CreatePlugin();
  uint32_t w = 0, h = 0;
  gui->get_size(plugin->clap(), &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1050u, 373u)) << "before the window exists";
  OpenEditor();
  EXPECT_EQ(ChildSize(), std::make_pair(1050, 373));
  gui->get_size(plugin->clap(), &w, &h);
  EXPECT_EQ(w, 1050u);
  EXPECT_FALSE(host.calls().contains("gui.request_resize"));
  gui->destroy(plugin->clap());

  // Reopened on a screen of twice the density: 1050 x 373 points' worth at 2x.
  ASSERT_TRUE(gui->set_scale(plugin->clap(), 2.0));
  gui->get_size(plugin->clap(), &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(2100u, 746u));
  OpenEditor(2.0);
  EXPECT_EQ(ChildSize(), std::make_pair(2100, 746));
  EXPECT_FALSE(host.calls().contains("gui.request_resize"));
  gui->destroy(plugin->clap());

  EXPECT_TRUE(gui->set_size(plugin->clap(), 1400, 498));
  OpenEditor();
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(1400, 498); }));
}

TEST_F(GuiTest, AKnobDragReachesTheHostAsOneGesture) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  OpenEditor();
  ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  const double before = plugin->paramValue(kParallel).value_or(-1.0);
  // The Parallel knob is centred at (366, 223).
  MoveTo(366, 223);
  Button(true);
  for (int y = 220; y >= 190; y -= 5) MoveTo(366, y);
  Button(false);
  ASSERT_TRUE(Eventually([&] { return plugin->paramValue(kParallel).value_or(-1.0) > before; }));

  // The editor asks for a flush through the main thread.
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return host.calls().contains("params.request_flush");
  }));
  clapHost::OutputEvents out;
  plugin->paramsFlush(nullptr, &out);
  const auto begins = out.ofType(CLAP_EVENT_PARAM_GESTURE_BEGIN);
  const auto values = out.ofType(CLAP_EVENT_PARAM_VALUE);
  const auto ends = out.ofType(CLAP_EVENT_PARAM_GESTURE_END);
  ASSERT_EQ(begins.size(), 1u);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_GE(values.size(), 1u);
  EXPECT_EQ(reinterpret_cast<const clap_event_param_gesture_t*>(begins[0])->param_id, kParallel);
  EXPECT_EQ(reinterpret_cast<const clap_event_param_gesture_t*>(ends[0])->param_id, kParallel);
}

TEST_F(GuiTest, AHostParameterChangeMovesItsControl) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  OpenEditor();
  ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  // The Threshold slider's handle sits at the right end by default (0 dB).
  const auto handleArea = [&] {
    unsigned long sum = 0;
    for (int x = 430; x < 600; x += 3) sum = sum * 31 + PixelAt(x, 20);
    return sum;
  };
  const unsigned long before = handleArea();
  clapHost::InputEvents in;
  in.paramValue(0, kThreshold, 0.0);
  plugin->paramsFlush(&in, nullptr);
  EXPECT_TRUE(Eventually([&] { return handleArea() != before; }));
}

// The host automates Threshold, Attack, Release and Impetus in every block,
// so sliders, knobs and number displays are fed while editors come and go.
TEST_F(GuiTest, OpensAndClosesRepeatedlyWhileAudioRuns) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  std::atomic<bool> running{true};
  std::thread audio([&] {
    plugin->startProcessing();
    clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
    for (uint32_t i = 0; i < 256; ++i) buffers.setInput(0, 0, i, (i % 2) ? 0.5 : -0.5);
    clapHost::InputEvents automation;
    for (unsigned block = 0; running; ++block) {
      automation.clear();
      const double sweep = double(block % 97) / 96.0;
      for (clap_id id : {kThreshold, kAttack, kRelease, kImpetus}) automation.paramValue(0, id, sweep);
      plugin->process(buffers, &automation);
    }
    plugin->stopProcessing();
  });
  const int rounds = std::getenv("VANTOR_GUI_STRESS_ROUNDS") ? std::atoi(std::getenv("VANTOR_GUI_STRESS_ROUNDS")) : 200;
  for (int i = 0; i < rounds; ++i) {
    OpenEditor();
    if (i % 50 == 0) std::this_thread::sleep_for(60ms);  // let the meters and the idle feed run
    gui->destroy(plugin->clap());
  }
  running = false;
  audio.join();
  EXPECT_EQ(Child(), 0u);
  plugin->deactivate();
}

TEST_F(GuiTest, AHostWithoutGuiExtensionStillGetsAnEditor) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  host.setExtensionPresent(CLAP_EXT_GUI, false);
  CreatePlugin();
  OpenEditor();
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
  // Without request_resize the editor keeps the size it asked for.
  gui->set_scale(plugin->clap(), 1.0);
}

}  // namespace
}  // namespace editortest
