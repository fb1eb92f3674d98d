// The graph below the editor's face, through the built module on a real X
// server: opened and closed from its control on the face and from the host's
// whole-plugin menu, the window growing by the panel (and staying as it was
// when the host refuses), the choice remembered for new editors, the history
// moving while audio plays and standing still when it stops, the transfer
// curve following Threshold and Ratio, the live dot where the curve says,
// and screenshots at 100 % and 200 % written for a person to look at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "plugin/TransferCurve.h"
#include "plugin/editor/GraphPanel.h"
#include "tests/editor/GuiTestFixture.h"

#include <X11/extensions/Xdamage.h>

namespace editortest {
namespace {

using namespace quillmere;

constexpr clap_id kThreshold = 0, kRatio = 1;
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

// Items a plug-in adds to the host's menu for the whole plug-in.
struct GlobalMenu {
  std::vector<std::pair<std::string, clap_id>> entries;
  static bool Add(const clap_context_menu_builder_t* b, clap_context_menu_item_kind_t kind, const void* data) {
    if (kind != CLAP_CONTEXT_MENU_ITEM_ENTRY) return false;
    const auto* entry = static_cast<const clap_context_menu_entry_t*>(data);
    static_cast<GlobalMenu*>(b->ctx)->entries.emplace_back(entry->label, entry->action_id);
    return true;
  }
  static bool Supports(const clap_context_menu_builder_t*, clap_context_menu_item_kind_t kind) {
    return kind == CLAP_CONTEXT_MENU_ITEM_ENTRY;
  }
};

class GraphTest : public GuiTest {
 protected:
  const clap_plugin_context_menu_t* Menu() {
    return plugin->extension<clap_plugin_context_menu_t>(CLAP_EXT_CONTEXT_MENU);
  }
  std::vector<std::pair<std::string, clap_id>> MenuEntries() {
    GlobalMenu items;
    const clap_context_menu_target_t global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
    const clap_context_menu_builder_t builder{&items, GlobalMenu::Add, GlobalMenu::Supports};
    EXPECT_TRUE(Menu()->populate(plugin->clap(), &global, &builder));
    return items.entries;
  }
  bool Perform(clap_id action) {
    const clap_context_menu_target_t global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
    return Menu()->perform(plugin->clap(), &global, action);
  }
  // The editor's window reaches `size`, running the host's main-thread callbacks.
  bool SizeBecomes(std::pair<int, int> size) {
    return Eventually([&] {
      plugin->pump();
      return ChildSize() == size;
    });
  }
  void OpenDrawnEditor(double scale = 1.0) {
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor(scale));
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
  }
  void SetPluginParam(clap_id id, double value) {
    clapHost::InputEvents in;
    in.paramValue(0, id, value);
    plugin->paramsFlush(&in, nullptr);
  }
  // Threshold in dB as the host sets it (normalised over -60 ... 0 dB).
  void SetThresholdDb(double db) { SetPluginParam(kThreshold, (db + 60.0) / 60.0); }

  // Audio through the plug-in from this thread: `seconds` of a sine at
  // `levelDb` dBFS (peak), or of `signal(t)` when given.
  void Play(double seconds, double levelDb, std::function<double(double)> signal = nullptr) {
    if (!plugin->isActive()) {
      ASSERT_TRUE(plugin->activate(kRate, 1, kBlock));
    }
    if (!plugin->isProcessing()) {
      ASSERT_TRUE(plugin->startProcessing());
    }
    clapHost::AudioBuffers buffers({2}, {2}, kBlock);
    const double amplitude = std::pow(10.0, levelDb / 20.0);
    const int blocks = int(seconds * kRate / kBlock);
    for (int b = 0; b < blocks; ++b) {
      for (uint32_t i = 0; i < kBlock; ++i) {
        const double t = double(mFrame + i) / kRate;
        const double x = signal ? signal(t) : amplitude * std::sin(2.0 * M_PI * 441.0 * t);
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, x);
      }
      mFrame += kBlock;
      plugin->process(buffers);
    }
  }
  void StopAudio() {
    if (plugin->isProcessing()) plugin->stopProcessing();
  }

  // The editor's window as a PNG (the screenshot a person looks at).
  bool SavePng(const fs::path& path) {
    const auto [w, h] = ChildSize();
    const std::vector<unsigned long> pixels = Pixels(0, 0, w, h);
    if (pixels.empty()) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<uint32_t*>(data + y * stride)[x] = uint32_t(pixels[size_t(y) * size_t(w) + size_t(x)]);
    cairo_surface_mark_dirty(surface);
    const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return saved;
  }

  uint64_t mFrame = 0;
};

// The transfer window's plot in window pixels at `scale`, and the pixel of a
// point of it.
struct TransferPlot {
  double scale;
  trellis::gfx::IRECT Rect() const { return editor::TransferWindowRECT().GetPadded(-8.f); }
  double X(double db) const { return scale * (Rect().L + (db + 60.0) / 60.0 * Rect().W()); }
  double Y(double db) const { return scale * (Rect().B - (db + 60.0) / 60.0 * Rect().H()); }
};

bool IsAccent(unsigned long p) {
  const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
  return r > 150 && r > g + 50 && g > b + 20;
}
bool IsCream(unsigned long p) {
  const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
  return r > 225 && g > 220 && b > 205;
}
// The output line: light and nearly grey (anti-aliased over the dark window).
bool IsLight(unsigned long p) {
  const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
  return r > 150 && g > 145 && b > 135 && r - b < 40;
}

TEST_F(GraphTest, TheMenuShowsAndHidesTheGraphAndTheWindowGrowsByThePanel) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  ASSERT_EQ(ChildSize(), std::make_pair(700, 249));
  auto entries = MenuEntries();
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "Reset all to default");
  EXPECT_EQ(entries[1], std::make_pair(std::string("Show Graph"), clap_id(5)));

  EXPECT_TRUE(Perform(5));
  EXPECT_TRUE(host.calls().contains("gui.request_resize 700 399"));
  EXPECT_TRUE(SizeBecomes({700, 399}));
  entries = MenuEntries();
  EXPECT_EQ(entries[1], std::make_pair(std::string("Hide Graph"), clap_id(6)));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(gui->get_size(plugin->clap(), &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(700u, 399u));
  // The panel is drawn: the history's dark window below the face.
  EXPECT_TRUE(Eventually([&] { return PixelAt(100, 320) == 0x171514; }));

  EXPECT_TRUE(Perform(6));
  EXPECT_TRUE(host.calls().contains("gui.request_resize 700 249"));
  EXPECT_TRUE(SizeBecomes({700, 249}));
  EXPECT_EQ(MenuEntries()[1], std::make_pair(std::string("Show Graph"), clap_id(5)));
}

TEST_F(GraphTest, TheControlOnTheFaceOpensAndClosesTheGraph) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  const trellis::gfx::IRECT toggle = editor::GraphToggleRECT();
  Click(int(toggle.MW()), int(toggle.MH()));
  EXPECT_TRUE(SizeBecomes({700, 399}));
  Click(int(toggle.MW()), int(toggle.MH()));
  EXPECT_TRUE(SizeBecomes({700, 249}));
}

TEST_F(GraphTest, AHostThatRefusesTheSizeKeepsTheEditorAsItWas) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  host.acceptResize = false;
  EXPECT_FALSE(Perform(5));
  EXPECT_TRUE(host.calls().contains("gui.request_resize 700 399"));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
  EXPECT_EQ(MenuEntries()[1].first, "Show Graph");
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(gui->get_size(plugin->clap(), &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(700u, 249u));
}

// A host that sizes the window itself to the face with the panel opens it,
// and to the face alone closes it.
TEST_F(GraphTest, AHostSizeOfTheFaceWithThePanelOpensIt) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  ASSERT_TRUE(gui->set_size(plugin->clap(), 1400, 798));
  EXPECT_TRUE(SizeBecomes({1400, 798}));
  EXPECT_EQ(MenuEntries()[1].first, "Hide Graph");
  ASSERT_TRUE(gui->set_size(plugin->clap(), 700, 249));
  EXPECT_TRUE(SizeBecomes({700, 249}));
  EXPECT_EQ(MenuEntries()[1].first, "Show Graph");
}

TEST_F(GraphTest, NewEditorsOpenAsTheLastOneWasLeft) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  EXPECT_TRUE(Perform(5));
  EXPECT_TRUE(SizeBecomes({700, 399}));
  gui->destroy(plugin->clap());
  plugin.reset();
  std::ifstream file(prefsDir / "Quillmere Audio/Preferences/vantor-graph.txt");
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "shown");
  // The display scale's own file keeps its one line.
  std::ifstream scale(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt");
  std::getline(scale, line);
  EXPECT_EQ(line, "1.0000");

  // A new instance: the host learns the taller size before it builds the
  // window, at 200 % too.
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(gui->create(plugin->clap(), CLAP_WINDOW_API_X11, false));
  ASSERT_TRUE(gui->set_scale(plugin->clap(), 2.0));
  EXPECT_TRUE(gui->get_size(plugin->clap(), &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1400u, 798u));
  // The host's adjust_size allows the taller window.
  w = 1400;
  h = 798;
  EXPECT_TRUE(gui->adjust_size(plugin->clap(), &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1400u, 798u));
  gui->destroy(plugin->clap());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  EXPECT_EQ(ChildSize(), std::make_pair(700, 399));
  EXPECT_TRUE(Eventually([&] { return PixelAt(100, 320) == 0x171514; }));
}

// Records whether anything is drawn into a window.
class Damage {
 public:
  Damage(Display* display, Window window) : mDisplay(display) {
    int errorBase = 0;
    if (XDamageQueryExtension(display, &mEventBase, &errorBase))
      mDamage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
  }
  ~Damage() {
    if (mDamage) XDamageDestroy(mDisplay, mDamage);
    XSync(mDisplay, False);
  }
  bool Available() const { return mDamage != 0; }
  // Rectangles drawn since the last call, as (x, y, w, h).
  std::vector<XRectangle> Take() {
    XSync(mDisplay, False);
    std::vector<XRectangle> rects;
    while (XPending(mDisplay) > 0) {
      XEvent event;
      XNextEvent(mDisplay, &event);
      if (event.type == mEventBase + XDamageNotify) rects.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).area);
    }
    return rects;
  }

 private:
  Display* mDisplay;
  XID mDamage = 0;
  int mEventBase = 0;
};

TEST_F(GraphTest, TheHistoryMovesWhileAudioPlaysAndStandsStillWhenItStops) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  ASSERT_TRUE(Perform(5));
  ASSERT_TRUE(SizeBecomes({700, 399}));
  SetThresholdDb(-30.0);
  const trellis::gfx::IRECT history = editor::HistoryWindowRECT();
  const auto shot = [&] { return Pixels(int(history.L) + 4, int(history.T) + 4, int(history.W()) - 40, int(history.H()) - 8); };

  // Bursts and pauses, so the picture has a shape that moves.
  const auto bursts = [](double t) {
    const double level = std::fmod(t, 0.4) < 0.2 ? 0.5 : 0.01;
    return level * std::sin(2.0 * M_PI * 300.0 * t);
  };
  Play(1.0, 0.0, bursts);
  std::vector<unsigned long> before;
  ASSERT_TRUE(Eventually([&] {
    before = shot();
    return !before.empty();
  }));
  Play(0.1, 0.0, bursts);
  EXPECT_TRUE(Eventually([&] { return shot() != before; })) << "the history did not move while audio played";
  // Silence scrolls as well: the host still runs the plug-in.
  const std::vector<unsigned long> beforeSilence = shot();
  Play(0.3, -200.0);
  EXPECT_TRUE(Eventually([&] { return shot() != beforeSilence; })) << "the history stood still in silence";

  // The host stops: the picture stands still and nothing is drawn.
  StopAudio();
  std::this_thread::sleep_for(300ms);
  Damage damage(display, Child());
  if (!damage.Available()) GTEST_SKIP() << "the X server has no DAMAGE extension";
  damage.Take();
  const std::vector<unsigned long> still = shot();
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(shot(), still);
  EXPECT_TRUE(damage.Take().empty()) << "frames drawn while the host is stopped";
}

TEST_F(GraphTest, TheTransferCurveFollowsThresholdAndRatio) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  ASSERT_TRUE(Perform(5));
  ASSERT_TRUE(SizeBecomes({700, 399}));
  const TransferPlot plot{1.0};
  // Accent pixels in the plot's column at `inputDb`: rows where the curve is.
  const auto curveRows = [&](double inputDb) {
    const int x = int(plot.X(inputDb));
    const int top = int(plot.Rect().T), height = int(plot.Rect().H());
    const std::vector<unsigned long> column = Pixels(x, top, 1, height);
    std::vector<int> rows;
    for (int i = 0; i < int(column.size()); ++i)
      if (IsAccent(column[size_t(i)])) rows.push_back(top + i);
    return rows;
  };
  const auto curveNear = [&](double inputDb, double outputDb) {
    return Eventually([&] {
      const std::vector<int> rows = curveRows(inputDb);
      if (rows.empty()) return false;
      const double middle = 0.5 * (rows.front() + rows.back());
      return std::abs(middle - plot.Y(outputDb)) <= 2.0 && rows.back() - rows.front() <= 6;
    });
  };
  struct Setting {
    double thresholdDb;
    int ratioIndex;
    double ratio;
  } settings[] = {{-30.0, 0, 4.0}, {-30.0, 3, 20.0}, {-18.0, 1, 8.0}, {-42.0, 2, 12.0}};
  for (const Setting& s : settings) {
    SCOPED_TRACE(testing::Message() << "threshold " << s.thresholdDb << " dB, ratio " << s.ratio << ":1");
    SetThresholdDb(s.thresholdDb);
    SetPluginParam(kRatio, s.ratioIndex);
    const TransferCurve curve{s.thresholdDb, s.ratio, 0.0};
    EXPECT_TRUE(curveNear(-6.0, curve.OutputDb(-6.0)));
    EXPECT_TRUE(curveNear(s.thresholdDb - 10.0, s.thresholdDb - 10.0)) << "unity below the threshold";
  }
}

TEST_F(GraphTest, TheLiveDotSitsWhereTheCurveSaysAfterTheAttack) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  ASSERT_TRUE(Perform(5));
  ASSERT_TRUE(SizeBecomes({700, 399}));
  SetThresholdDb(-20.0);
  SetPluginParam(kRatio, 0);  // 4:1
  const TransferPlot plot{1.0};
  // The centre of the cream pixels in the plot: the dot.
  const auto dot = [&](double& x, double& y) {
    const auto r = plot.Rect();
    const std::vector<unsigned long> pixels = Pixels(int(r.L), int(r.T), int(r.W()), int(r.H()));
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < int(r.H()); ++j)
      for (int i = 0; i < int(r.W()); ++i)
        if (!pixels.empty() && IsCream(pixels[size_t(j) * size_t(r.W()) + size_t(i)])) {
          sx += r.L + i;
          sy += r.T + j;
          ++n;
        }
    if (n < 4) return false;
    x = sx / n + 0.5;
    y = sy / n + 0.5;
    return true;
  };
  const auto dotNear = [&](double inputDb, double outputDb) {
    double x = 0, y = 0;
    const bool near = Eventually([&] {
      return dot(x, y) && std::abs(x - plot.X(inputDb)) <= 2.5 && std::abs(y - plot.Y(outputDb)) <= 2.5;
    });
    if (!near) ADD_FAILURE() << "dot at (" << x << ", " << y << "), expected (" << plot.X(inputDb) << ", " << plot.Y(outputDb) << ")";
    return near;
  };
  Play(0.5, -40.0);
  EXPECT_TRUE(dotNear(-40.0, -40.0)) << "below the threshold: unity";
  // The step: after the attack (20 us) the gain computer has settled.
  Play(0.5, -6.0);
  const TransferCurve curve{-20.0, 4.0, 0.0};
  EXPECT_TRUE(dotNear(-6.0, curve.OutputDb(-6.0)));
  StopAudio();
}

// Pictures for a person: the graph open at 100 % and 200 % after a few
// seconds of a drum-like program, written beside the test binary (and into
// VANTOR_SCREENSHOT_DIR when set).
class GraphScreenshot : public GraphTest, public ::testing::WithParamInterface<double> {};

TEST_P(GraphScreenshot, TheGraphIsDrawnAtThisScale) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const double scale = GetParam();
  // Room for the whole editor at 200 %: what lies outside the host's window
  // is not drawn on screen.
  XResizeWindow(display, parent, 1600, 900);
  XSync(display, False);
  fs::create_directories(prefsDir / "Quillmere Audio/Preferences");
  std::ofstream(prefsDir / "Quillmere Audio/Preferences/vantor-display-scale.txt") << scale << "\n";
  std::ofstream(prefsDir / "Quillmere Audio/Preferences/vantor-graph.txt") << "shown\n5\n";
  ASSERT_NO_FATAL_FAILURE(OpenDrawnEditor());
  const int width = int(700 * scale), height = int(399 * scale);
  ASSERT_EQ(ChildSize(), std::make_pair(width, height));
  SetThresholdDb(-24.0);
  SetPluginParam(kRatio, 1);  // 8:1
  // Hits every 0.25 s that decay, over a quiet bed, swelling in level.
  const auto program = [](double t) {
    const double beat = std::fmod(t, 0.25);
    const double swell = 0.35 + 0.65 * (0.5 - 0.5 * std::cos(2.0 * M_PI * t / 5.0));
    const double hit = swell * std::exp(-beat * 18.0) * std::sin(2.0 * M_PI * (90.0 + 200.0 * std::exp(-beat * 30.0)) * t);
    return hit + 0.02 * std::sin(2.0 * M_PI * 220.0 * t);
  };
  Play(6.0, 0.0, program);
  StopAudio();
  std::this_thread::sleep_for(300ms);
  const trellis::gfx::IRECT history = editor::HistoryWindowRECT();
  const std::vector<unsigned long> panel =
      Pixels(int(history.L * scale), int(history.T * scale), int(history.W() * scale), int(history.H() * scale));
  ASSERT_FALSE(panel.empty());
  size_t accent = 0, light = 0;
  for (unsigned long p : panel) {
    accent += IsAccent(p) ? 1 : 0;
    light += IsLight(p) ? 1 : 0;
  }
  EXPECT_GT(accent, size_t(200 * scale)) << "no gain reduction drawn";
  EXPECT_GT(light, size_t(200 * scale)) << "no output level drawn";

  const std::string name = "vantor-graph-" + std::to_string(int(scale * 100)) + ".png";
  EXPECT_TRUE(SavePng(fs::current_path() / name));
  if (const char* dir = std::getenv("VANTOR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(SavePng(fs::path(dir) / name));
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, GraphScreenshot, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace editortest
