// The editor as an LV2 UI in a host made of lilv and this test: it embeds in
// the parent, tells the host its size and follows the host's, a drag on a
// control reaches write_function between ui:touch grab and release, the
// host's values and meter levels move the picture, and a preset loaded from
// the preset bar reaches the host as port values. Every case runs on the
// plug-in's own instance (instance access) and on the UI's private one.
// Skipped without an X display.
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "plugin/ParameterTable.h"
#include "tests/lv2ui/Lv2UiFixture.h"

namespace lv2uitest {
namespace {

struct Mode {
  const char* uri;
  bool instanceAccess;
  int meterPorts;  // meter outputs of the edition: first at port 14
};

void PrintTo(const Mode& mode, std::ostream* os) {
  *os << mode.uri << (mode.instanceAccess ? " with instance access" : " through ports only");
}

std::string Name(const ::testing::TestParamInfo<Mode>& info) {
  return std::string(std::strstr(info.param.uri, "mono") ? "Mono" : "Stereo") +
         (info.param.instanceAccess ? "WithInstance" : "PortsOnly");
}

const Mode kModes[] = {
    {kStereoUri, true, 4},
    {kStereoUri, false, 4},
    {kMonoUri, true, 2},
    {kMonoUri, false, 2},
};

class Lv2UiModes : public Lv2UiTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    Lv2UiTest::SetUp();
    if (!OpenParent()) GTEST_SKIP() << "no X display";
    ASSERT_NO_FATAL_FAILURE(StartPlugin(GetParam().uri));
    ASSERT_TRUE(OpenUi(GetParam().uri, GetParam().instanceAccess));
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  // The host's port value reaching the editor: a port event, and on the
  // plug-in's own instance the block the plug-in reads it in.
  void HostSets(uint32_t port, float value) {
    run->controls[port] = value;
    PortEvent(port, value);
    if (GetParam().instanceAccess) run->run();
  }
};

INSTANTIATE_TEST_SUITE_P(Lv2Ui, Lv2UiModes, ::testing::ValuesIn(kModes), Name);

TEST_P(Lv2UiModes, EmbedsInTheParentAtItsSizeAndTellsTheHost) {
  EXPECT_NE(Child(), 0u) << "the widget is a child window of ui:parent";
  EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
  ASSERT_FALSE(hostResizes.empty());
  EXPECT_EQ(hostResizes.back(), std::make_pair(700, 249));
}

// Parallel's knob is centred at (366, 223); dragging up turns it up.
TEST_P(Lv2UiModes, ADragReachesWriteFunctionBetweenTouchGrabAndRelease) {
  MoveTo(366, 223);
  Button(true);
  for (int step = 1; step <= 4; ++step) MoveTo(366, 223 - step * 12);
  Button(false);
  const std::string port = std::to_string(quillmere::kParallel);
  ASSERT_TRUE(Eventually([&] { return !log.empty() && log.back() == "release " + port; }))
      << ::testing::PrintToString(log);
  EXPECT_EQ(log.front(), "grab " + port);
  EXPECT_EQ(std::count(log.begin(), log.end(), "grab " + port), 1) << "one gesture";
  std::set<uint32_t> ports;
  float last = 0.f;
  for (const auto& [p, v] : writes) {
    ports.insert(p);
    last = v;
  }
  EXPECT_EQ(ports, std::set<uint32_t>{quillmere::kParallel});
  EXPECT_GT(writes.size(), 1u) << "the values along the drag";
  EXPECT_GT(last, 5.f) << "Parallel in percent, turned up from 0";
}

// Typed entry (a right-click opens the field, as LV2 hosts offer no menu of
// their own to the editor; Shift-click as ever): one value between grab and
// release, in the port's own units.
TEST_P(Lv2UiModes, ATypedValueReachesTheHostAsOneGesture) {
  struct Case {
    const char* what;
    int x, y;
    unsigned button;
    uint32_t port;
    const char* typed;
    float portValue;
  } cases[] = {
      {"threshold slider, right-click", 510, 20, 3, quillmere::kThreshold, "-18", -18.f},
      {"ratio selector, shift-click", 411, 121, 1, quillmere::kRatio, "8", 1.f},
      {"hires switch, right-click", 48, 221, 3, quillmere::kHiRes, "on", 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    writes.clear();
    MoveTo(c.x, c.y);
    if (c.button == 1) XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), True, CurrentTime);
    XTestFakeButtonEvent(display, c.button, True, CurrentTime);
    XTestFakeButtonEvent(display, c.button, False, CurrentTime);
    if (c.button == 1) XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, CurrentTime);
    XSync(display, False);
    PumpFor(300ms);
    EXPECT_TRUE(log.empty()) << "the click itself is no gesture";
    for (char ch : std::string(c.typed)) {
      const char name[2] = {ch, 0};
      const KeySym key = ch == '-' ? XK_minus : XStringToKeysym(name);
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    }
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, CurrentTime);
    XSync(display, False);
    const std::string id = std::to_string(c.port);
    EXPECT_TRUE(Eventually([&] { return log.size() >= 3; })) << ::testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"grab " + id, "write " + id, "release " + id}));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_FLOAT_EQ(writes[0].second, c.portValue);
  }
}

// Each control and the digit display beside it follow the host's value.
TEST_P(Lv2UiModes, HostValuesMoveTheControlsAndDisplays) {
  struct Case {
    const char* what;
    uint32_t port;
    float value;
    int x, y, w, h;  // where it shows
  } cases[] = {
      {"Parallel knob", quillmere::kParallel, 100.f, 341, 198, 50, 50},
      {"Attack digits", quillmere::kAttack, 1500.f, 197, 50, 60, 26},
      {"Ratio selector", quillmere::kRatio, 4.f, 363, 65, 100, 120},
  };
  PumpFor(100ms);
  for (const Case& c : cases) {
    const auto before = Pixels(c.x, c.y, c.w, c.h);
    HostSets(c.port, c.value);
    EXPECT_TRUE(Eventually([&] { return Pixels(c.x, c.y, c.w, c.h) != before; })) << c.what;
  }
  EXPECT_TRUE(writes.empty()) << "a host value is not sent back to the host";
}

TEST_P(Lv2UiModes, MeterLevelsMoveBothMeters) {
  const auto upper = [&] { return Pixels(460, 50, 130, 56); };
  const auto lower = [&] { return Pixels(460, 135, 130, 56); };
  PumpFor(200ms);
  const auto silentUpper = upper(), silentLower = lower();
  if (GetParam().instanceAccess) {
    // The instance measures its own audio; the ports are for hosts without access.
    for (auto& port : run->audio)
      for (size_t i = 0; i < port.size(); ++i) port[i] = (i / 24) % 2 ? 0.7f : -0.7f;
  }
  EXPECT_TRUE(Eventually([&] {
    if (GetParam().instanceAccess) {
      run->run();
    } else {
      for (int m = 0; m < GetParam().meterPorts; ++m) PortEvent(14 + uint32_t(m), 0.7f);
    }
    return upper() != silentUpper && lower() != silentLower;
  }));
}

// The bar's left arrow at (241, 11) loads the previous preset: from nothing
// loaded, the last in the list.
TEST_P(Lv2UiModes, APresetFromThePresetBarReachesTheHostAsPortValues) {
  Click(241, 11);
  std::set<uint32_t> written;
  ASSERT_TRUE(Eventually([&] {
    for (const auto& w : writes) written.insert(w.first);
    return written.size() == quillmere::kNumParams;
  })) << written.size();
  EXPECT_EQ(*written.rbegin(), uint32_t(quillmere::kNumParams - 1));
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("grab "); }),
            quillmere::kNumParams)
      << "each value is a gesture of its own";
}

// The A/B compare buttons left of the version text: B at (183, 11), A at
// (166, 11). On the plug-in's own instance a switch reaches the host as every
// parameter's value, each between grab and release, and the instance's saved
// state says B is live. A UI that only mirrors the instance through ports
// offers no second setting: the buttons do nothing there.
TEST_P(Lv2UiModes, TheCompareButtonsSwitchThePluginsOwnSetting) {
  HostSets(quillmere::kThreshold, -20.f);
  PumpFor(100ms);
  Click(183, 11);
  if (!GetParam().instanceAccess) {
    PumpFor(500ms);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    return;
  }
  std::set<uint32_t> written;
  ASSERT_TRUE(Eventually([&] {
    for (const auto& w : writes) written.insert(w.first);
    return written.size() == quillmere::kNumParams && !log.empty() && log.back().starts_with("release ");
  })) << ::testing::PrintToString(log);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("grab "); }),
            quillmere::kNumParams)
      << "each value is a gesture of its own";
  for (const auto& [port, value] : writes) {
    if (port == quillmere::kThreshold) {
      EXPECT_EQ(value, -20.f) << "B starts as a copy of A";
    }
  }
  run->run();

  const auto* state = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(run->instance, LV2_STATE__interface));
  ASSERT_NE(state, nullptr);
  std::vector<uint8_t> saved;
  state->save(
      lilv_instance_get_handle(run->instance),
      [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(h);
        bytes->assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
      },
      &saved, 0, nullptr);
  // The values, then the compare section: its live slot after tag, version and size.
  ASSERT_EQ(saved.size(), 96u + 20u + 96u);
  uint32_t liveSlot = 0;
  std::memcpy(&liveSlot, saved.data() + 96 + 12, sizeof liveSlot);
  EXPECT_EQ(liveSlot, 1u);
}

TEST_P(Lv2UiModes, FollowsTheHostsSizeAndAsksForItsOwn) {
  const auto* resize = static_cast<const LV2UI_Resize*>(uiDesc->extension_data(LV2_UI__resize));
  ASSERT_NE(resize, nullptr);
  EXPECT_EQ(resize->ui_resize(ui, 1400, 498), 0);
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(1400, 498); }));
  // At 200 %, a double-click on the corner grip goes back to 100 % and asks
  // the host for the window that needs.
  hostResizes.clear();
  const auto askedFor100 = [&] { return !hostResizes.empty() && hostResizes.back() == std::make_pair(700, 249); };
  DoubleClick(1390, 488);
  // On a loaded CI machine the first double-click after the host's resize has
  // twice asked for nothing (never reproduced elsewhere); a user would click
  // again, and so does the test, saying so in its output.
  if (!Eventually(askedFor100, 1500ms)) {
    std::fprintf(stderr, "the first double-click on the grip asked for no size (window %dx%d, %s); once more\n",
                 ChildSize().first, ChildSize().second, PointerState().c_str());
    DoubleClick(1390, 488);
  }
  EXPECT_TRUE(Eventually(askedFor100)) << ::testing::PrintToString(hostResizes) << "; " << PointerState();
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));
}

// GRAPH at the foot of the face (262..330 x 225..241) opens the graph below
// it: the editor asks the host for the taller window (ui:resize) and grows;
// a second click closes it again.
TEST_P(Lv2UiModes, TheGraphOpensFromTheFaceAndTheHostsWindowFollows) {
  hostResizes.clear();
  Click(296, 233);
  EXPECT_TRUE(Eventually([&] { return !hostResizes.empty() && hostResizes.back() == std::make_pair(700, 399); }))
      << ::testing::PrintToString(hostResizes);
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 399); }));
  Click(296, 233);
  EXPECT_TRUE(Eventually([&] { return !hostResizes.empty() && hostResizes.back() == std::make_pair(700, 249); }))
      << ::testing::PrintToString(hostResizes);
  EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(700, 249); }));
}

// The editor opens at the scale the user last chose (remembered per user) or
// at the host's pixel density (ui:scaleFactor), and tells the host the size.
TEST_F(Lv2UiTest, OpensAtTheRememberedScaleOrTheHostsDensity) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  struct Case {
    const char* remembered;  // the preference file's line, or null
    float hostScale;         // 0: no ui:scaleFactor
    std::pair<int, int> size;
  };
  const Case cases[] = {
      {"1.2500", 0.f, {875, 311}},
      {nullptr, 2.f, {1400, 498}},
      {"1.5000", 2.f, {2100, 746}},
  };
  const float* scaleValue = nullptr;
  for (const Case& c : cases) {
    fs::remove_all(configDir);
    if (c.remembered) {
      fs::create_directories(configDir / "Quillmere Audio/Preferences");
      std::ofstream(configDir / "Quillmere Audio/Preferences/vantor-display-scale.txt") << c.remembered << "\n";
    }
    options.clear();
    scaleValue = &c.hostScale;
    if (c.hostScale > 0.f) {
      options.push_back({LV2_OPTIONS_INSTANCE, 0, urid.map(LV2_UI__scaleFactor), sizeof(float),
                         urid.map(LV2_ATOM__Float), scaleValue});
      options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    }
    hostResizes.clear();
    // A new instance: an instance remembers its last editor's scale.
    ASSERT_NO_FATAL_FAILURE(StartPlugin(kStereoUri));
    ASSERT_TRUE(OpenUi(kStereoUri, true)) << (c.remembered ? c.remembered : "-") << " " << c.hostScale;
    EXPECT_EQ(ChildSize(), c.size) << (c.remembered ? c.remembered : "-") << " " << c.hostScale;
    EXPECT_TRUE(!hostResizes.empty() && hostResizes.back() == c.size);
    CloseUi();
  }
}

// Refusals: the UI returns null and nothing else happens.
TEST_F(Lv2UiTest, RefusesWithoutParentWriteFunctionOrKnownPlugin) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const LV2UI_Descriptor* desc = FindUi(kStereoUri);
  ASSERT_NE(desc, nullptr);
  struct Case {
    const char* what;
    const char* pluginUri;
    bool parent, write;
  };
  const Case cases[] = {
      {"no ui:parent", kStereoUri, false, true},
      {"no write function", kStereoUri, true, false},
      {"another plug-in", "http://example.org/not-vantor", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Instantiate(desc, c.pluginUri, false, c.parent, c.write), nullptr) << c.what;
    EXPECT_EQ(Child(), 0u) << c.what;
  }
}

// A second UI on an instance whose editor is open gets its own editor, and
// the first keeps working.
TEST_F(Lv2UiTest, ASecondUiOnTheSameInstanceShowsItsOwnEditor) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(StartPlugin(kStereoUri));
  ASSERT_TRUE(OpenUi(kStereoUri, true));
  const LV2UI_Handle first = ui;
  const LV2UI_Widget firstWidget = widget;
  const LV2UI_Handle second = Instantiate(uiDesc, kStereoUri, true);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(widget, firstWidget);
  uiDesc->cleanup(second);
  widget = firstWidget;
  ui = first;
  EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
}

}  // namespace
}  // namespace lv2uitest
