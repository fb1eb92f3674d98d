// The preset bar and menu in a real editor window, driven like a user would
// with XTest: a preset picked from a group's submenu reaches the host, the
// arrows wrap around, the modified mark follows the values, "Save as…" writes
// a user preset that a fresh instance loads, and an editor left alone draws
// nothing. Every test keeps its user presets in a scratch XDG_DATA_HOME.
// Skipped without an X display.
#include <X11/keysym.h>

#include <fstream>

#include "plugin/presets/UserPresetFolder.h"
#include "tests/editor/GuiTestFixture.h"

#include <X11/extensions/Xdamage.h>

namespace editortest {
namespace {

enum Param : clap_id { kThreshold = 0, kRatio = 1, kParallel = 5, kNumParams = 12 };

// The bar: 96 x 17 points at (234, 3); the arrows are its 14-point ends.
constexpr int kPrevX = 240, kNextX = 323, kNameX = 282, kBarY = 11;
constexpr int kBarL = 234, kBarT = 3, kBarW = 96, kBarH = 17;
// The menu opens under the bar: rows of 15 points after a 3-point margin.
constexpr int kMenuX = 254;
int MenuRowY(int row) { return 20 + 3 + 15 * row + 7; }
// Top-level rows without user presets.
enum MenuRow { kDrums = 0, kBass, kGuitar, kVocal, kBus, kOther, kHiRes, kNoUserPresets, kSaveAs, kRename, kDelete };

class PresetBarTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dataHome = fs::temp_directory_path() / ("vantor-preset-gui-" + std::to_string(::getpid()));
    fs::remove_all(dataHome);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  }
  void TearDown() override {
    GuiTest::TearDown();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(dataHome);
  }
  // OpenParent first: a new instance with its editor up and drawn.
  void OpenShownEditor() {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  // The host runs the plug-in's main-thread requests while waiting.
  bool Loaded(const std::string& callLine) {
    return Eventually([&] {
      plugin->pump();
      return host.calls().contains(callLine);
    });
  }
  // The state a host gets by loading factory preset `key` itself.
  std::vector<uint8_t> FactoryState(const char* key) {
    clapHost::Host otherHost;
    auto other = clapHost::PluginInstance::create(module, otherHost, "com.quillmereaudio.vantor");
    const auto* load = other->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    EXPECT_TRUE(load->from_location(other->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key));
    return other->saveState().value_or(std::vector<uint8_t>{});
  }
  void Key(KeySym sym, bool ctrl = false) {
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (ctrl) XTestFakeKeyEvent(display, control, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(60ms);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      if (c == ' ') {
        Key(XK_space);
      } else {
        const bool upper = c >= 'A' && c <= 'Z';
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (upper) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        Key(XStringToKeysym(std::string(1, char(upper ? c - 'A' + 'a' : c)).c_str()));
        if (upper) XTestFakeKeyEvent(display, shift, False, CurrentTime);
      }
    }
  }
  std::vector<unsigned long> BarPixels() { return Pixels(kBarL, kBarT, kBarW, kBarH); }
  // The menu's first panel, directly under the bar, is on screen.
  bool MenuShown() { return PixelAt(kMenuX, MenuRowY(kDrums) + 5) != menuBackground; }

  fs::path dataHome;
  unsigned long menuBackground = 0;
};

TEST_F(PresetBarTest, APresetPickedInAGroupsSubmenuReachesTheHost) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  menuBackground = PixelAt(kMenuX, MenuRowY(kDrums) + 5);
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); })) << "the menu did not open";

  // Over "Drums" its submenu opens beside it; along the same row into the
  // submenu, then down to its third preset, slot 12 "Drums Kick Control".
  MoveTo(kMenuX, MenuRowY(kDrums));
  MoveTo(kMenuX + 60, MenuRowY(kDrums));
  MoveTo(460, MenuRowY(kDrums));
  MoveTo(460, MenuRowY(2));
  Click(460, MenuRowY(2));
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 12"));
  EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
  EXPECT_EQ(plugin->saveState(), FactoryState("12"));
  EXPECT_TRUE(Eventually([&] { return !MenuShown(); })) << "the menu stays open after a choice";

  // The keyboard: type-to-jump to "Bass", into its submenu, Enter picks its
  // first preset (slot 6, "Power Bass 1"); Escape closes the menu unchanged.
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  MoveTo(kMenuX, 200);  // below the panel: the pointer highlights nothing
  Key(XK_b);
  Key(XK_Right);
  Key(XK_Return);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 6"));
  EXPECT_EQ(plugin->saveState(), FactoryState("6"));
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  Key(XK_Down);
  Key(XK_Escape);
  EXPECT_TRUE(Eventually([&] { return !MenuShown(); })) << "Escape left the menu open";
  plugin->pump();
  EXPECT_EQ(plugin->saveState(), FactoryState("6"));
}

// Menu order: the groups Drums, Bass, Guitar, Vocal, Bus, Other and HiRes,
// then the user presets. From "Default", ◀ goes to the last preset, the last
// HiRes one (slot 89); ▶ from there wraps to the first, slot 1.
TEST_F(PresetBarTest, TheArrowsWalkTheMenuOrderAndWrapAround) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  Click(kPrevX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 89"));
  Click(kNextX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 1"));
  // Two quick clicks, both before the host's main thread runs a load: two
  // steps (Drums: slots 1, 2, 12, ...), not the same step twice.
  Click(kNextX, kBarY);
  Click(kNextX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 12"));
  EXPECT_EQ(host.calls().count("preset-load.loaded 1 (null) 2"), 1u);
  Click(kPrevX, kBarY);
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return host.calls().count("preset-load.loaded 1 (null) 2") == 2;
  }));
  EXPECT_EQ(plugin->saveState(), FactoryState("2"));
}

TEST_F(PresetBarTest, TheModifiedMarkFollowsTheValuesAndSurvivesReopening) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> nothingLoaded = BarPixels();
  Click(kNextX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 1"));
  ASSERT_TRUE(Eventually([&] { return BarPixels() != nothingLoaded; })) << "the bar kept its \"Default\"";
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> clean = BarPixels();

  // A drag on the Parallel knob (centre (366, 223)) changes a value: " *".
  MoveTo(366, 223);
  Button(true);
  MoveTo(366, 213);
  Button(false);
  ASSERT_TRUE(Eventually([&] { return plugin->paramValue(kParallel).value_or(0.0) > 0.0; }));
  EXPECT_TRUE(Eventually([&] { return BarPixels() != clean; })) << "no modified mark after a drag";
  const std::vector<unsigned long> modified = BarPixels();

  // The bar shows the instance's record, not the editor's: reopened, it
  // still says modified.
  gui->destroy(plugin->clap());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  EXPECT_TRUE(Eventually([&] { return BarPixels() == modified; })) << "the mark was lost when the editor reopened";

  // Reloaded by the host, the preset is clean again.
  const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  ASSERT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "1"));
  EXPECT_TRUE(Eventually([&] { return BarPixels() == clean; })) << "the mark stayed after reloading";
}

// A saved state holds only the values: a project reopened from a factory
// preset's values names that preset again, without a modified mark.
TEST_F(PresetBarTest, ASavedStateOfAFactoryPresetNamesItAgain) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> nothingLoaded = BarPixels();
  const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  ASSERT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "1"));
  ASSERT_TRUE(Eventually([&] { return BarPixels() != nothingLoaded; }));
  std::this_thread::sleep_for(200ms);
  const std::vector<unsigned long> named = BarPixels();

  gui->destroy(plugin->clap());
  plugin.reset();
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_TRUE(plugin->loadState(FactoryState("1")));
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  EXPECT_TRUE(Eventually([&] { return BarPixels() == named; })) << "the reopened state did not name its preset";
}

TEST_F(PresetBarTest, SaveAsWritesAUserPresetThatAFreshInstanceLoads) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  menuBackground = PixelAt(kMenuX, MenuRowY(kDrums) + 5);
  Click(kNextX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 1"));
  const std::vector<uint8_t> state = plugin->saveState().value_or(std::vector<uint8_t>{});
  ASSERT_EQ(state.size(), 96u);

  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  Click(kMenuX, MenuRowY(kSaveAs));
  // The field opens with the preset's name selected: typing replaces it.
  Type("My Kick");
  Key(XK_Return);
  const fs::path file = dataHome / "Quillmere Audio" / "Vantor" / "Presets" / "My Kick.vantorpreset";
  ASSERT_TRUE(Eventually([&] { return fs::exists(file); })) << "no file saved";

  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<uint8_t> expected = {'V', 'T', 'P', 'R', 1, 0, 7, 0, 'M', 'y', ' ', 'K', 'i', 'c', 'k', 12, 0};
  expected.insert(expected.end(), state.begin(), state.end());
  EXPECT_EQ(bytes, expected);

  // The user preset is now in the menu, loaded (so Rename and Delete apply),
  // and a fresh instance loads it by path.
  const auto listed = quillmere::presets::ListUserPresets(file.parent_path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "My Kick");
  gui->destroy(plugin->clap());
  plugin.reset();
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NE(plugin->saveState(), state);
  const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  ASSERT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
  EXPECT_EQ(plugin->saveState(), state);
}

// With one user preset the rows keep their places: it takes the row that
// said "No user presets yet".
TEST_F(PresetBarTest, AUserPresetIsPickedRenamedAndDeletedFromTheMenu) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  menuBackground = PixelAt(kMenuX, MenuRowY(kDrums) + 5);
  const fs::path folder = dataHome / "Quillmere Audio" / "Vantor" / "Presets";
  Click(kNextX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 1"));
  const std::vector<uint8_t> saved = plugin->saveState().value_or(std::vector<uint8_t>{});
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  Click(kMenuX, MenuRowY(kSaveAs));
  Type("first");
  Key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return fs::exists(folder / "first.vantorpreset"); }));

  // Rename: the loaded user preset gets a new name and a new file.
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  Click(kMenuX, MenuRowY(kRename));
  Type("second");
  Key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return fs::exists(folder / "second.vantorpreset"); }));
  EXPECT_FALSE(fs::exists(folder / "first.vantorpreset"));
  const fs::path second = folder / "second.vantorpreset";
  ASSERT_EQ(quillmere::presets::ListUserPresets(folder).size(), 1u);
  EXPECT_EQ(quillmere::presets::ListUserPresets(folder)[0].name, "second");

  // The user preset is last in menu order: ◀ goes back to the last HiRes
  // preset. Then the user preset again, from the menu.
  Click(kPrevX, kBarY);
  ASSERT_TRUE(Loaded("preset-load.loaded 1 (null) 89"));
  ASSERT_NE(plugin->saveState(), saved);
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  Click(kMenuX, MenuRowY(kNoUserPresets));
  ASSERT_TRUE(Loaded("preset-load.loaded 0 " + second.string() + " (null)"));
  EXPECT_EQ(plugin->saveState(), saved);

  // Delete asks once more in its submenu, beside the row.
  Click(kNameX, kBarY);
  ASSERT_TRUE(Eventually([&] { return MenuShown(); }));
  MoveTo(kMenuX, MenuRowY(kDelete));
  MoveTo(kMenuX + 60, MenuRowY(kDelete));
  MoveTo(420, MenuRowY(kDelete));
  EXPECT_TRUE(fs::exists(second)) << "deleted before the confirmation";
  Click(420, MenuRowY(kDelete));
  EXPECT_TRUE(Eventually([&] { return !fs::exists(second); })) << "the confirmation did not delete the file";
}

// Opening the menu, moving over it and closing it draws only where the menu
// is; afterwards the editor draws nothing while nothing changes.
TEST_F(PresetBarTest, TheMenuDrawsOnlyItsPanelsAndAStillEditorDrawsNothing) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  int eventBase = 0, errorBase = 0;
  int major = 1, minor = 1;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase) || !XDamageQueryVersion(display, &major, &minor))
    GTEST_SKIP() << "no DAMAGE extension";
  XDamageCreate(display, Child(), XDamageReportRawRectangles);
  const auto take = [&] {
    XSync(display, False);
    std::vector<XRectangle> rects;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == eventBase + XDamageNotify) rects.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).area);
    }
    return rects;
  };
  const auto settle = [&] {
    auto last = std::chrono::steady_clock::now();
    const auto end = last + 10s;
    while (std::chrono::steady_clock::now() < end) {
      if (!take().empty()) last = std::chrono::steady_clock::now();
      if (std::chrono::steady_clock::now() - last >= 300ms) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  ASSERT_TRUE(settle());

  Click(kNameX, kBarY);
  MoveTo(kMenuX, MenuRowY(kBus));
  MoveTo(kMenuX, MenuRowY(kVocal));
  Key(XK_Escape);
  std::this_thread::sleep_for(300ms);
  std::vector<XRectangle> drawn = take();
  ASSERT_FALSE(drawn.empty()) << "the menu never showed";
  // The menu and its submenus start under the bar and stay right of the
  // editor's first column of controls.
  for (const XRectangle& r : drawn) {
    EXPECT_GE(r.y, kBarT - 2) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_GE(r.x, kBarL - 2) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  ASSERT_TRUE(settle());
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(take().empty()) << "frames drawn with nothing changing";
  // The damage object goes with the display connection in TearDown.
}

}  // namespace
}  // namespace editortest
