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

}  // namespace
}  // namespace editortest
