// The graph's controls offscreen, against a stand-in for the instance: the
// history puts the newest slice at the right at its level, is drawn only when
// a slice arrives (and never while hidden), the span's choices and the toggle
// ask the instance, the transfer curve and the face's curve follow the
// settings, and the dot sits at the live operating point.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "plugin/editor/EditorLayout.h"
#include "plugin/editor/GraphPanel.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/GraphTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;
using namespace quillmere::editor;

// An editor with the graph open, laid out as the plug-in lays it out.
class GraphPanelTest : public ::testing::Test {
 protected:
  void Open(float scale = 1.f) {
    ASSERT_TRUE(resources.ok);
    source.shown = true;
    delegate.SetMakeGraphicsFunc([this, scale]() -> IGfxContext* {
      return new OffscreenGraphics(delegate, kEditorWidthPt, EditorHeightPt(true), scale);
    });
    delegate.SetLayoutFunc([this](IGfxContext* g) { LayoutEditor(*g, 0, &source, source.shown); });
    ASSERT_TRUE(delegate.OpenWindow(nullptr));
    graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
    graphics->DrawAll();
  }
  void TearDown() override { delegate.CloseWindow(); }
  static void WaitForTheNextGraphFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(int(kGraphFrameMs) + 5));
  }

  // `seconds` of slices of 256 frames at 48 kHz with these levels.
  void Fill(double seconds, double inputDb, double outputDb, double reductionDb) {
    const auto linear = [](double db) { return std::pow(10.0, db / 20.0); };
    for (int i = 0; i < int(seconds * 48000.0 / 256.0); ++i)
      source.history.Add(reductionDb, 256, {linear(inputDb), linear(inputDb), linear(outputDb)});
  }
  // Rows of the column at x (points) whose pixel passes `test`, in points.
  template <typename Test>
  std::vector<float> Rows(float x, const IRECT& within, Test test) {
    std::vector<float> rows;
    for (int y = int(within.T); y < int(within.B); ++y)
      if (test(graphics->PixelAt(int(x), y))) rows.push_back(float(y) + 0.5f);
    return rows;
  }
  HistoryGraphControl& History() { return *dynamic_cast<HistoryGraphControl*>(graphics->GetControlWithTag(kHistoryGraphTag)); }
  TransferGraphControl& Transfer() {
    return *dynamic_cast<TransferGraphControl*>(graphics->GetControlWithTag(kTransferGraphTag));
  }

  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  TestEditorDelegate delegate;
  TestGraphSource source;
  OffscreenGraphics* graphics = nullptr;
};

bool Glowing(uint32_t p) {  // the gain reduction's edge, kAccentGlow over the window
  const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
  return r > 200 && g > 120 && b < 140 && r > b + 80;
}

TEST_F(GraphPanelTest, TheNewestSliceIsAtTheRightAtItsLevels) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Fill(4.0, -40.0, -40.0, 0.0);
  Fill(1.0, -6.0, -18.0, -12.0);
  WaitForTheNextGraphFrame();
  graphics->DrawDirty();
  const IRECT plot = History().PlotRECT();
  // Now: the reduction's edge at -12 dB.
  const std::vector<float> now = Rows(plot.R - 6.f, plot, Glowing);
  ASSERT_FALSE(now.empty());
  EXPECT_NEAR(0.5f * (now.front() + now.back()), History().YForDb(-12.0), 1.5f);
  // Two seconds ago (of five): no reduction, the edge along the top.
  for (float y : Rows(plot.L + plot.W() * 0.6f, plot, Glowing)) EXPECT_LT(y, History().YForDb(-2.0));
}

// Scrolling draws only the columns new slices reach: after many frames the
// picture is the one a whole drawing of the same history gives (but for the
// columns' grid in time, which a whole drawing lays anew).
TEST_F(GraphPanelTest, ScrollingShowsWhatDrawingTheHistoryWholeShows) {
  ASSERT_NO_FATAL_FAILURE(Open(1.5f));
  const auto linear = [](double db) { return std::pow(10.0, db / 20.0); };
  int block = 0;
  const auto add = [&](int blocks) {
    for (int i = 0; i < blocks; ++i, ++block) {
      const double t = block * 256.0 / 48000.0;
      const double inDb = -36.0 + 30.0 * (0.5 - 0.5 * std::cos(2.0 * M_PI * t / 0.9));
      const double reduction = std::min(0.0, -(inDb + 24.0) * 0.75);
      source.history.Add(reduction, 256, {linear(inDb), linear(inDb), linear(inDb + reduction)});
    }
  };
  for (int frame = 0; frame < 400; ++frame) {
    add(1 + frame % 5);
    History().ScrollInNextFrame();  // a frame each time, however fast they come
    graphics->DrawDirty();
  }
  const float s = 1.5f;
  const IRECT plot = History().PlotRECT();
  const auto picture = [&](OffscreenGraphics& g) {
    std::vector<uint32_t> pixels;
    for (int y = int(plot.T * s); y < int(plot.B * s); ++y)
      for (int x = int(plot.L * s); x < int(plot.R * s); ++x) pixels.push_back(g.PixelAt(x, y));
    return pixels;
  };
  const std::vector<uint32_t> scrolled = picture(*graphics);

  TestEditorDelegate whole;
  whole.SetMakeGraphicsFunc([&]() -> IGfxContext* { return new OffscreenGraphics(whole, kEditorWidthPt, EditorHeightPt(true), s); });
  whole.SetLayoutFunc([this](IGfxContext* g) { LayoutEditor(*g, 0, &source, true); });
  ASSERT_TRUE(whole.OpenWindow(nullptr));
  auto* wholeGraphics = static_cast<OffscreenGraphics*>(whole.GetUI());
  wholeGraphics->DrawAll();
  const std::vector<uint32_t> drawnWhole = picture(*wholeGraphics);
  whole.CloseWindow();

  ASSERT_EQ(scrolled.size(), drawnWhole.size());
  size_t differing = 0;
  for (size_t i = 0; i < scrolled.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(int(scrolled[i] >> shift & 0xff) - int(drawnWhole[i] >> shift & 0xff)) > 40) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_LT(double(differing) / double(scrolled.size()), 0.02) << differing << " of " << scrolled.size();
}

// The dot redraws only where it was and where it goes: after it has moved
// for many frames the window is what drawing it whole shows, no trace of
// the places it passed and no part of it cut off.
TEST_F(GraphPanelTest, TheMovingDotLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(Open(2.f));
  source.curve = TransferCurve::For(-30.0, 4.0, false, 0.0, 0.0, false);
  graphics->DrawAll();
  for (int frame = 0; frame < 120; ++frame) {
    const double inDb = -50.0 + 45.0 * (0.5 - 0.5 * std::cos(frame * 0.21));
    Fill(0.006, inDb, inDb, source.curve.ReductionDb(inDb));
    graphics->DrawDirty();
  }
  const float s = 2.f;
  const IRECT window = Transfer().GetRECT();
  const auto picture = [&](OffscreenGraphics& g) {
    std::vector<uint32_t> pixels;
    for (int y = int(window.T * s); y < int(window.B * s); ++y)
      for (int x = int(window.L * s); x < int(window.R * s); ++x) pixels.push_back(g.PixelAt(x, y));
    return pixels;
  };
  const std::vector<uint32_t> moved = picture(*graphics);
  TestEditorDelegate whole;
  whole.SetMakeGraphicsFunc([&]() -> IGfxContext* { return new OffscreenGraphics(whole, kEditorWidthPt, EditorHeightPt(true), s); });
  whole.SetLayoutFunc([this](IGfxContext* g) { LayoutEditor(*g, 0, &source, true); });
  ASSERT_TRUE(whole.OpenWindow(nullptr));
  auto* wholeGraphics = static_cast<OffscreenGraphics*>(whole.GetUI());
  wholeGraphics->DrawDirty();
  const std::vector<uint32_t> drawnWhole = picture(*wholeGraphics);
  whole.CloseWindow();
  ASSERT_EQ(moved.size(), drawnWhole.size());
  size_t differing = 0;
  // Redrawn in small regions, cairo may rasterise an anti-aliased edge a few
  // levels differently; a dot left behind or cut off differs by far more.
  size_t firstDiff = 0;
  for (size_t i = 0; i < moved.size(); ++i) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(moved[i] >> shift & 0xff) - int(drawnWhole[i] >> shift & 0xff)));
    if (most > 16 && differing++ == 0) firstDiff = i;
  }
  const int w = int(window.R * s) - int(window.L * s);
  EXPECT_EQ(differing, 0u) << "first at (" << firstDiff % size_t(w) << ", " << firstDiff / size_t(w) << ") of the window: "
                           << std::hex << moved[firstDiff] << " after moving, " << drawnWhole[firstDiff] << " drawn whole";
}

TEST_F(GraphPanelTest, DrawnOnlyWhenASliceArrivesAndNeverWhileHidden) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Fill(1.0, -10.0, -10.0, -1.0);
  WaitForTheNextGraphFrame();
  EXPECT_TRUE(graphics->DrawDirty());
  EXPECT_FALSE(graphics->DrawDirty()) << "nothing new: nothing drawn";
  Fill(0.01, -10.0, -10.0, -1.0);
  // The history moves at the graph's own frame rate, drawing its plot only.
  EXPECT_FALSE(graphics->DrawDirty()) << "a new frame within " << kGraphFrameMs << " ms of the last";
  WaitForTheNextGraphFrame();
  EXPECT_FALSE(History().IsDirty()) << "the window stays";
  IRECTList drawn;
  ASSERT_TRUE(graphics->IsDirty(drawn));
  EXPECT_TRUE(History().PlotRECT().GetPadded(1.f).Contains(drawn.Bounds())) << "more than the plot drawn";
  graphics->Draw(drawn);
  EXPECT_FALSE(graphics->DrawDirty());

  ShowGraphControls(*graphics, false);
  graphics->DrawDirty();
  Fill(1.0, -10.0, -10.0, -1.0);
  EXPECT_FALSE(History().IsDirty());
  EXPECT_FALSE(Transfer().IsDirty());
  EXPECT_FALSE(graphics->DrawDirty()) << "a hidden graph costs nothing";
}

TEST_F(GraphPanelTest, TheSpanChoicesAndTheToggleAskTheInstance) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const IRECT ten = History().SpanChoiceRECT(2);
  History().OnMouseDown(ten.MW(), ten.MH(), IMouseMod{});
  EXPECT_EQ(source.secondsRequests, (std::vector<double>{10.0}));
  const IRECT toggle = GraphToggleRECT();
  graphics->GetControlWithTag(kGraphToggleTag)->OnMouseDown(toggle.MW(), toggle.MH(), IMouseMod{});
  EXPECT_EQ(source.shownRequests, (std::vector<bool>{false}));
  // The picture follows the span the instance has.
  graphics->DrawDirty();
  source.seconds = 10.0;
  EXPECT_TRUE(History().IsDirty());
  EXPECT_EQ(NearestGraphSpan(7.0), 5.0);
  EXPECT_EQ(NearestGraphSpan(NAN), kDefaultGraphSeconds);
}

TEST_F(GraphPanelTest, TheCurvesFollowTheSettingsAndTheDotTheNewestSlice) {
  ASSERT_NO_FATAL_FAILURE(Open());
  graphics->DrawDirty();
  EXPECT_FALSE(graphics->DrawDirty());
  source.curve = TransferCurve::For(-30.0, 8.0, false, 0.0, 0.0, false);
  EXPECT_TRUE(graphics->GetControlWithTag(kFaceCurveTag)->IsDirty());
  EXPECT_TRUE(Transfer().IsDirty());
  EXPECT_TRUE(History().IsDirty()) << "the threshold's line";
  graphics->DrawDirty();

  // The detector at -6 dB, reduced by the curve's amount: on the curve.
  double in = 0, out = 0;
  EXPECT_FALSE(Transfer().OperatingPoint(in, out));
  Fill(0.1, -6.0, -27.0, source.curve.ReductionDb(-6.0));
  ASSERT_TRUE(Transfer().OperatingPoint(in, out));
  EXPECT_NEAR(in, -6.0, 0.01);
  EXPECT_NEAR(out, source.curve.OutputDb(-6.0), 0.01);
  // The dot moving redraws only around it (the history scrolls besides).
  EXPECT_FALSE(Transfer().IsDirty());
  IRECTList drawn;
  ASSERT_TRUE(graphics->IsDirty(drawn));
  bool dotDrawn = false;
  for (const IRECT& r : drawn) {
    if (!Transfer().GetRECT().Intersects(r)) continue;
    EXPECT_LT(r.W(), 16.f);
    EXPECT_LT(r.H(), 16.f);
    dotDrawn = dotDrawn || r.Contains(Transfer().XForDb(-6.0), Transfer().YForDb(source.curve.OutputDb(-6.0)));
  }
  EXPECT_TRUE(dotDrawn);
  graphics->Draw(drawn);

  // "All In" drawn where its gain computer is: the live curve in the panel.
  source.liveCurve = TransferCurve::For(-30.0, 20.0, true, 3.0, 0.0, false);
  EXPECT_DOUBLE_EQ(source.liveCurve->ratio, 15.0);
  WaitForTheNextGraphFrame();  // the boost moves it at the graph's frame rate
  EXPECT_TRUE(Transfer().IsDirty());
}

// The transfer curve in one place: the values the host's mini curve shows.
TEST(TransferCurve, OutputFollowsThresholdRatioAndMakeup) {
  const TransferCurve c = TransferCurve::For(-20.0, 4.0, false, 0.0, 3.0, false);
  EXPECT_DOUBLE_EQ(c.OutputDb(-30.0), -27.0);
  EXPECT_DOUBLE_EQ(c.OutputDb(-8.0), -20.0 + 12.0 / 4.0 + 3.0);
  // Auto makeup: half of what the ratio takes off the threshold's level.
  const TransferCurve a = TransferCurve::For(-20.0, 8.0, false, 0.0, 0.0, true);
  EXPECT_DOUBLE_EQ(a.makeupDb, 0.5 * (20.0 - 20.0 / 7.0));
  // "All In" rests on 12:1; its auto makeup divides by the 20:1 it reads.
  const TransferCurve allIn = TransferCurve::For(-20.0, 20.0, true, 0.0, 0.0, true);
  EXPECT_DOUBLE_EQ(allIn.ratio, 12.0);
  EXPECT_DOUBLE_EQ(allIn.makeupDb, 0.5 * (20.0 - 20.0 / 19.0));
}

}  // namespace
}  // namespace editortest
