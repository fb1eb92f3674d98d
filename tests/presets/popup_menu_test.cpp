// The popup menu offscreen, at draw scales across the editor's 50-400 %:
// wherever it is opened, however long its lists and however deep the user
// goes, every panel stays inside the editor; and the keys choose as a user
// expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/controls/IPopupMenuControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr int kW = 700, kH = 249;

// Each submenu level adds a '>' to the prefix, so item text shows its depth: with depth 2 the
// levels read "m", "m>", "m>>", and 42 items give 42 + 42² + 42³ = 75894 items in all.
std::vector<IPopupMenuItem> Items(const std::string& prefix, int n, int depth) {
  std::vector<IPopupMenuItem> items;
  for (int i = 0; i < n; ++i) {
    IPopupMenuItem item;
    item.text = prefix + " item with a rather long name " + std::to_string(i);
    if (depth > 0) item.submenu = Items(prefix + ">", n, depth - 1);
    items.push_back(std::move(item));
  }
  return items;
}

trellis::IKeyPress Key(int vk, const char* text = "") { return trellis::IKeyPress(text, vk); }

// Parameterised by draw scale, which goes to OffscreenGraphics; the menu's rectangle and text stay
// in unscaled editor points.
class PopupMenuTest : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources.ok);
    // OpenWindow calls the graphics factory and then the layout, which attaches one menu covering
    // the whole kW x kH editor; only after that does GetUI hold the graphics.
    delegate.SetMakeGraphicsFunc([&]() -> IGfxContext* { return new OffscreenGraphics(delegate, kW, kH, GetParam()); });
    delegate.SetLayoutFunc([&](IGfxContext* g) {
      ASSERT_TRUE(g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
      menu = new IPopupMenuControl(IRECT(0.f, 0.f, float(kW), float(kH)), IText(11.f, COLOR_WHITE, "Roboto-Regular"));
      g->AttachControl(menu);
    });
    ASSERT_TRUE(delegate.OpenWindow(nullptr));
    graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
  }
  void TearDown() override { delegate.CloseWindow(); }

  // Checks every open level's panel against 0..kW and 0..kH, the same bounds at every scale.
  void ExpectInside() {
    for (int level = 0; level < menu->NLevels(); ++level) {
      const IRECT r = menu->PanelRECT(level);
      EXPECT_TRUE(r.L >= 0.f && r.T >= 0.f && r.R <= float(kW) && r.B <= float(kH))
          << "level " << level << ": " << r.L << "," << r.T << " - " << r.R << "," << r.B;
    }
  }

  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  TestEditorDelegate delegate;
  OffscreenGraphics* graphics = nullptr;
  IPopupMenuControl* menu = nullptr;
};

TEST_P(PopupMenuTest, PanelsStayInsideTheEditorWhereverTheyOpen) {
  struct Case {
    const char* where;
    IRECT anchor;
    int items;
  };
  // The anchors sit at the bar, in both corners and mid-editor, with 42 items meant to outgrow the
  // editor's height.
  const Case cases[] = {
      {"preset bar", IRECT(234.f, 3.f, 330.f, 20.f), 12},
      {"bottom right corner", IRECT(660.f, 230.f, 699.f, 248.f), 12},
      {"top left corner", IRECT(0.f, 0.f, 20.f, 10.f), 5},
      {"taller than the editor", IRECT(300.f, 120.f, 340.f, 130.f), 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    menu->Open(Items("m", c.items, 2), c.anchor);
    ASSERT_TRUE(menu->IsOpen());
    ExpectInside();
    // Down to the last item, then into its submenu and that one's, each time
    // to the last item: the deepest, lowest, rightmost place a panel can go.
    for (int level = 0; level < 3; ++level) {
      menu->HandleKey(Key(35));  // End
      // At level n the highlighted text must start with "m" followed by n '>' characters, e.g.
      // "m>>" at level 2, proving the highlight moved into the newest panel.
      EXPECT_EQ(menu->HighlightedText(level).substr(0, 1 + size_t(level)), std::string(size_t(level), '>').insert(0, "m"));
      ExpectInside();
      // Right is skipped at the deepest level, so exactly three levels end up open.
      if (level < 2) menu->HandleKey(Key(39));  // Right
    }
    EXPECT_EQ(menu->NLevels(), 3);
    EXPECT_TRUE(graphics->DrawDirty());
    // The first two keys close one submenu each, leaving only the top level; the third closes the
    // menu.
    menu->HandleKey(Key(27));
    menu->HandleKey(Key(27));
    EXPECT_EQ(menu->NLevels(), 1);
    menu->HandleKey(Key(27));
    EXPECT_FALSE(menu->IsOpen());
  }
}

TEST_P(PopupMenuTest, TypingJumpsAndEnterChoosesOnce) {
  int chosen = -1, calls = 0;
  std::vector<IPopupMenuItem> items;
  for (const char* name : {"Drums", "Bass", "Bus", "Vocal"}) {
    IPopupMenuItem item;
    item.text = name;
    // Each action captures its own index, so Bass reports 1.
    item.action = [&, index = int(items.size())] { chosen = index; ++calls; };
    items.push_back(std::move(item));
  }
  items[2].enabled = false;
  menu->Open(items, IRECT(234.f, 3.f, 330.f, 20.f));
  // Typing extends the search: "b" reaches Bass, then "bu" reaches the disabled Bus, which can be
  // highlighted but not chosen.
  menu->HandleKey(Key('B', "b"));
  EXPECT_EQ(menu->HighlightedText(0), "Bass");
  menu->HandleKey(Key('U', "u"));  // "bu": Bus, though it cannot be chosen
  EXPECT_EQ(menu->HighlightedText(0), "Bus");
  menu->HandleKey(Key(13));
  EXPECT_EQ(calls, 0) << "a disabled item was chosen";
  EXPECT_TRUE(menu->IsOpen());
  menu->HandleKey(Key(38));  // Up
  menu->HandleKey(Key(13));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(menu->IsOpen());
  // HandleKey returns false once the menu is closed.
  EXPECT_FALSE(menu->HandleKey(Key(13))) << "a closed menu takes no keys";
}

// The scales span the editor's 50 % to 400 % range.
INSTANTIATE_TEST_SUITE_P(Scales, PopupMenuTest, ::testing::Values(0.5f, 1.f, 2.5f, 4.f));

}  // namespace
}  // namespace editortest
