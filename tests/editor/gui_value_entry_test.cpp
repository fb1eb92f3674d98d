// Typed entry in the real editor window: Shift-click on a control opens the
// text field with the value as the host shows it; Enter commits the typed
// value as one gesture; refused text and Escape change nothing. Keys are typed
// with XTest into the field, which holds the keyboard while it is open.
#include <gtest/gtest.h>

#include <cmath>

#include "host/Events.h"
#include "plugin/ParameterTable.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

using namespace quillmere;

class GuiValueEntryTest : public GuiTest {
 protected:
  void OpenShownEditor() {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  void Key(KeySym key, bool press) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), press ? True : False, CurrentTime);
    XSync(display, False);
  }
  void Press(KeySym key) {
    Key(key, true);
    Key(key, false);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      const char name[2] = {c, '\0'};
      KeySym key = XStringToKeysym(name);
      if (c == '-') key = XK_minus;
      if (c == '.') key = XK_period;
      if (c == ' ') key = XK_space;
      Press(key);
    }
  }
  void ShiftClick(int x, int y) {
    MoveTo(x, y);
    Key(XK_Shift_L, true);
    Button(true);
    Button(false);
    Key(XK_Shift_L, false);
  }
  // The editor window has the keyboard: the field is open.
  bool FieldHasFocus() {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused != 0 && focused == Child();
  }
  // Gesture and value events the plug-in sent the host since the last call.
  std::vector<std::string> TakeParamEvents() {
    std::vector<std::string> events;
    for (int i = 0; i < 5; ++i) {
      plugin->pump();
      clapHost::OutputEvents out;
      plugin->paramsFlush(nullptr, &out);
      for (size_t k = 0; k < out.size(); ++k) {
        const clap_event_header_t* h = out.at(k);
        if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END) {
          const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(h);
          events.push_back((h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") + std::to_string(g->param_id));
        } else if (h->type == CLAP_EVENT_PARAM_VALUE) {
          events.push_back("value " + std::to_string(reinterpret_cast<const clap_event_param_value_t*>(h)->param_id));
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return events;
  }
  bool ValueBecomes(clap_id id, double expected) {
    return Eventually([&] { return std::fabs(plugin->paramValue(id).value_or(-1.0) - expected) < 1e-6; });
  }
};

TEST_F(GuiValueEntryTest, ShiftClickTypedValueIsOneGesture) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  TakeParamEvents();

  // Continuous parameters are normalised for the host; switches are real.
  struct Case {
    const char* what;
    int x, y;
    clap_id param;
    const char* typed;
    double hostValue;
  } cases[] = {
      {"threshold slider", 510, 20, kThreshold, "-18", 0.7},
      {"attack grid knob", 156, 62, kAttack, "0.15 ms", (150.0 - 5.0) / 1995.0},
      {"ratio selector", 411, 121, kRatio, "8", 1.0},
      {"hires switch", 48, 221, kHiRes, "on", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShiftClick(c.x, c.y);
    ASSERT_TRUE(Eventually([&] { return FieldHasFocus(); }));
    EXPECT_EQ(TakeParamEvents(), std::vector<std::string>{}) << "the click itself is no gesture";
    Type(c.typed);  // replaces the whole pre-filled text
    Press(XK_Return);
    EXPECT_TRUE(ValueBecomes(c.param, c.hostValue)) << plugin->paramValue(c.param).value_or(-1.0);
    EXPECT_TRUE(Eventually([&] { return !FieldHasFocus(); })) << "the keyboard goes back";
    const std::string id = std::to_string(c.param);
    EXPECT_EQ(TakeParamEvents(), (std::vector<std::string>{"begin " + id, "value " + id, "end " + id}));
  }
}

TEST_F(GuiValueEntryTest, RefusedTextAndEscapeChangeNothing) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  TakeParamEvents();
  const unsigned long before = PixelAt(474, 20);

  ShiftClick(510, 20);
  ASSERT_TRUE(Eventually([&] { return FieldHasFocus(); }));
  Type("bogus");
  Press(XK_Return);
  // The field stays, in its error colour (pinkish: red above green and blue).
  EXPECT_TRUE(Eventually([&] {
    const unsigned long p = PixelAt(549, 12);
    return (p >> 16) > 0xF0 && ((p >> 8) & 0xFF) < 0xD0 && (p & 0xFF) < 0xD0;
  })) << std::hex << PixelAt(549, 12);
  EXPECT_TRUE(FieldHasFocus());
  Press(XK_Escape);
  EXPECT_TRUE(Eventually([&] { return !FieldHasFocus(); }));
  EXPECT_TRUE(Eventually([&] { return PixelAt(474, 20) == before; })) << "the slider shows again";

  ShiftClick(510, 20);
  ASSERT_TRUE(Eventually([&] { return FieldHasFocus(); }));
  Type("-30");
  Press(XK_Escape);
  EXPECT_TRUE(Eventually([&] { return !FieldHasFocus(); }));
  EXPECT_EQ(TakeParamEvents(), std::vector<std::string>{});
  EXPECT_EQ(plugin->paramValue(kThreshold).value_or(-1.0), 1.0) << "threshold stays at its default, 0 dB";
}

// The readout in the real window: a drag on the Parallel knob shows it above
// the knob; a second after the release it is gone and the artwork under it is
// as it was.
TEST_F(GuiValueEntryTest, ADragShowsAReadoutThatLeavesNoTrace) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  MoveTo(60, 120);  // on the background
  const std::vector<unsigned long> before = Pixels(300, 150, 130, 50);
  ASSERT_FALSE(before.empty());

  MoveTo(366, 223);
  Button(true);
  MoveTo(366, 200);
  EXPECT_TRUE(Eventually([&] { return Pixels(300, 150, 130, 50) != before; })) << "the label shows above the knob";
  MoveTo(366, 223);  // back where the value started
  Button(false);
  MoveTo(60, 120);
  EXPECT_TRUE(Eventually([&] { return Pixels(300, 150, 130, 50) == before; }, 3000ms));
  EXPECT_NEAR(plugin->paramValue(kParallel).value_or(-1.0), 0.0, 1e-9);
}

// Items a plug-in adds to a host menu, as the host's builder receives them.
struct MenuItems {
  std::vector<std::pair<std::string, clap_id>> entries;
  static bool Add(const clap_context_menu_builder_t* b, clap_context_menu_item_kind_t kind, const void* data) {
    if (kind != CLAP_CONTEXT_MENU_ITEM_ENTRY) return false;
    const auto* entry = static_cast<const clap_context_menu_entry_t*>(data);
    static_cast<MenuItems*>(b->ctx)->entries.emplace_back(entry->label, entry->action_id);
    return true;
  }
  static bool Supports(const clap_context_menu_builder_t*, clap_context_menu_item_kind_t kind) {
    return kind == CLAP_CONTEXT_MENU_ITEM_ENTRY;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const auto& e : entries) labels.push_back(e.first);
    return labels;
  }
  clap_id Action(const std::string& label) const {
    for (const auto& e : entries) {
      if (e.first == label) return e.second;
    }
    return CLAP_INVALID_ID;
  }
};

// Right-click with a host that pops up its menu: the host is asked for the
// parameter's menu at the pointer and the plug-in's items in it work.
TEST_F(GuiValueEntryTest, RightClickAsksForTheHostsMenuWithItemsThatWork) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  const auto* menu = plugin->extension<clap_plugin_context_menu_t>(CLAP_EXT_CONTEXT_MENU);
  ASSERT_NE(menu, nullptr);
  Wheel(510, 20, -3);
  ASSERT_TRUE(ValueBecomes(kThreshold, 0.97));
  TakeParamEvents();

  MoveTo(510, 20);
  Button(true, 3);
  Button(false, 3);
  const std::string popup = "context-menu.popup 1 " + std::to_string(kThreshold) + " 0 510 20";
  EXPECT_TRUE(Eventually([&] {
    plugin->pump();
    return host.calls().contains(popup);
  }));
  EXPECT_FALSE(FieldHasFocus()) << "the host's menu, not the field";

  const clap_context_menu_target_t param{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kThreshold};
  const clap_context_menu_target_t global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
  MenuItems paramItems, globalItems;
  const clap_context_menu_builder_t paramBuilder{&paramItems, MenuItems::Add, MenuItems::Supports};
  const clap_context_menu_builder_t globalBuilder{&globalItems, MenuItems::Add, MenuItems::Supports};
  ASSERT_TRUE(menu->populate(plugin->clap(), &param, &paramBuilder));
  ASSERT_TRUE(menu->populate(plugin->clap(), &global, &globalBuilder));
  EXPECT_EQ(paramItems.Labels(), (std::vector<std::string>{"Enter value\xe2\x80\xa6", "Reset to default"}));
  EXPECT_EQ(globalItems.Labels(),
            (std::vector<std::string>{"Reset all to default", "Show Graph", "Switch to B", "Copy A to B",
                                      "Copy B to A", "About Vantor\xe2\x80\xa6"}));

  EXPECT_TRUE(menu->perform(plugin->clap(), &param, paramItems.Action("Reset to default")));
  EXPECT_TRUE(ValueBecomes(kThreshold, 1.0));
  const std::string id = std::to_string(kThreshold);
  EXPECT_EQ(TakeParamEvents(), (std::vector<std::string>{"begin " + id, "value " + id, "end " + id}));

  EXPECT_TRUE(menu->perform(plugin->clap(), &param, paramItems.Action("Enter value\xe2\x80\xa6")));
  EXPECT_TRUE(Eventually([&] { return FieldHasFocus(); }));
  Press(XK_Escape);
  EXPECT_TRUE(Eventually([&] { return !FieldHasFocus(); }));

  // The About notice covers the middle; a click on it takes it away.
  const unsigned long middle = PixelAt(350, 125);
  EXPECT_TRUE(menu->perform(plugin->clap(), &global, globalItems.Action("About Vantor\xe2\x80\xa6")));
  EXPECT_TRUE(Eventually([&] { return PixelAt(350, 125) != middle; }));
  Click(350, 125);
  EXPECT_TRUE(Eventually([&] { return PixelAt(350, 125) == middle; }));
  EXPECT_FALSE(menu->perform(plugin->clap(), &param, 99));
}

// Without a host menu to pop up, right-click opens the field at once.
TEST_F(GuiValueEntryTest, RightClickWithoutTheHostsMenuOpensTheField) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  struct Case {
    const char* host;
    bool present, canPopup;
  } cases[] = {{"no context menu", false, true}, {"cannot pop up", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    host.setExtensionPresent(CLAP_EXT_CONTEXT_MENU, c.present);
    host.setExtensionPresent(CLAP_EXT_CONTEXT_MENU_COMPAT, c.present);
    host.canPopupMenu = c.canPopup;
    ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
    MoveTo(411, 121);
    Button(true, 3);
    Button(false, 3);
    EXPECT_TRUE(Eventually([&] {
      plugin->pump();
      return FieldHasFocus();
    }));
    Type("12");
    Press(XK_Return);
    EXPECT_TRUE(ValueBecomes(kRatio, 2.0)) << "12:1";
    gui->destroy(plugin->clap());
    plugin.reset();
  }
}

// The host's mapping and automation marks repaint the control concerned and
// nothing else, and leave no trace when they go.
TEST_F(GuiValueEntryTest, HostIndicationRepaintsOnlyItsControl) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenShownEditor());
  const auto* indication = plugin->extension<clap_plugin_param_indication_t>(CLAP_EXT_PARAM_INDICATION);
  ASSERT_NE(indication, nullptr);
  ASSERT_NE(plugin->extension<clap_plugin_param_indication_t>(CLAP_EXT_PARAM_INDICATION_COMPAT), nullptr);
  MoveTo(60, 120);
  std::this_thread::sleep_for(100ms);
  const std::vector<unsigned long> before = Pixels(0, 0, 700, 249);
  ASSERT_EQ(before.size(), 700u * 249u);
  // Every changed pixel lies inside `r` (editor pixels at scale 1).
  const auto changedOnlyInside = [&](int l, int t, int r, int b) {
    const std::vector<unsigned long> now = Pixels(0, 0, 700, 249);
    bool changed = false;
    for (int y = 0; y < 249; ++y) {
      for (int x = 0; x < 700; ++x) {
        if (now[size_t(y) * 700 + size_t(x)] == before[size_t(y) * 700 + size_t(x)]) continue;
        if (x < l || x >= r || y < t || y >= b) return false;
        changed = true;
      }
    }
    return changed;
  };
  const clap_color_t red{255, 255, 0, 0};
  struct Case {
    const char* what;
    clap_id param;
    int l, t, r, b;  // the control's bounds
  } cases[] = {{"threshold", kThreshold, 422, 5, 598, 35}, {"ratio", kRatio, 363, 65, 460, 178}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    indication->set_mapping(plugin->clap(), c.param, true, &red, "CC 7", "Fader 1");
    EXPECT_TRUE(Eventually([&] { return changedOnlyInside(c.l, c.t, c.r, c.b); }));
    indication->set_automation(plugin->clap(), c.param, CLAP_PARAM_INDICATION_AUTOMATION_RECORDING, nullptr);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Eventually([&] { return changedOnlyInside(c.l, c.t, c.r, c.b); }));
    indication->set_mapping(plugin->clap(), c.param, false, nullptr, nullptr, nullptr);
    indication->set_automation(plugin->clap(), c.param, CLAP_PARAM_INDICATION_AUTOMATION_NONE, nullptr);
    EXPECT_TRUE(Eventually([&] { return Pixels(0, 0, 700, 249) == before; }));
  }
  indication->set_automation(plugin->clap(), 999, CLAP_PARAM_INDICATION_AUTOMATION_PLAYING, nullptr);  // ignored
}

}  // namespace
}  // namespace editortest
