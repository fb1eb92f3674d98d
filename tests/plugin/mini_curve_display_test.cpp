// clap.mini-curve-display/3: the static transfer curve and the gain-reduction
// history render into the host's buffers over the host's ranges (or the
// plug-in's own when the host has none), and an observing host hears when a
// parameter reshapes the transfer curve.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr uint32_t kPoints = 64;
constexpr clap_mini_curve_display_curve_hints kTransferDefaults = {-60, 0, -60, 20};
constexpr clap_mini_curve_display_curve_hints kHistoryDefaults = {-4, 0, -30, 0};

class MiniCurveDisplay : public VantorTest {
 protected:
  const clap_plugin_mini_curve_display* Curves() {
    return plugin->extension<clap_plugin_mini_curve_display>(CLAP_EXT_MINI_CURVE_DISPLAY);
  }
  // Both curves; their kinds are checked on the way.
  std::vector<std::vector<uint16_t>> Render() {
    std::vector<std::vector<uint16_t>> values(2, std::vector<uint16_t>(kPoints, 7));
    clap_mini_curve_display_curve_data curves[2] = {{-1, values[0].data(), kPoints}, {-1, values[1].data(), kPoints}};
    EXPECT_EQ(Curves()->render(plugin->clap(), curves, 2), 2u);
    EXPECT_EQ(curves[0].curve_kind, CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TRANSFER_CURVE);
    EXPECT_EQ(curves[1].curve_kind, CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_REDUCTION);
    return values;
  }
  static double Display(double y, const clap_mini_curve_display_curve_hints& h) {
    return std::clamp((y - h.y_min) / (h.y_max - h.y_min), 0.0, 1.0) * 65535.0;
  }
  static double XAt(uint32_t i, const clap_mini_curve_display_curve_hints& h) {
    return h.x_min + (h.x_max - h.x_min) * i / (kPoints - 1);
  }
  // Waits for the idle timer's notice of a change, running the host's main-thread callbacks.
  bool HostHearsOfAChange() {
    for (int i = 0; i < 100; ++i) {
      plugin->pump();
      if (host.calls().contains("mini-curve-display.changed 1")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// Settings and the output level they give for an input level, with the host's
// ranges present or not.
TEST_F(MiniCurveDisplay, TheTransferCurveFollowsThresholdRatioAndMakeup) {
  struct Setting {
    const char* name;
    double ratio, compensation, autoMakeup;
    std::function<double(double)> output;  // input dB -> output dB, threshold -20 dB
  };
  const Setting settings[] = {
      {"4:1", 0, 0.5, 0, [](double x) { return x <= -20 ? x : -20 + (x + 20) / 4; }},
      {"All In, drawn at 12:1", 4, 0.5, 0, [](double x) { return x <= -20 ? x : -20 + (x + 20) / 12; }},
      // Auto makeup: half of |T| - |T| / (R - 1), here 0.5 (20 - 20 / 3).
      {"4:1, +6 dB and auto makeup", 0, 0.65, 1,
       [](double x) { return (x <= -20 ? x : -20 + (x + 20) / 4) + 6 + 0.5 * (20 - 20.0 / 3); }},
  };
  const std::optional<clap_mini_curve_display_curve_hints> hostRanges[] = {std::nullopt,
                                                                           clap_mini_curve_display_curve_hints{-40, 0, -40, 0}};
  for (const auto& ranges : hostRanges) {
    for (bool hostHasTheExtension : {true, false}) {
      if (!hostHasTheExtension && ranges) continue;
      host.curveHints.clear();
      if (ranges) host.curveHints[CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TRANSFER_CURVE] = *ranges;
      host.setExtensionPresent(CLAP_EXT_MINI_CURVE_DISPLAY, hostHasTheExtension);
      plugin.reset();
      CreateInstance();
      const clap_mini_curve_display_curve_hints h = ranges ? *ranges : kTransferDefaults;
      for (const Setting& s : settings) {
        SCOPED_TRACE(std::string(s.name) + (ranges ? ", host ranges" : ", own ranges") +
                     (hostHasTheExtension ? "" : ", host without the extension"));
        SetParam(kThreshold, 40.0 / 60.0);
        SetParam(kRatio, s.ratio);
        SetParam(kCompensation, s.compensation);
        SetParam(kAutoMakeup, s.autoMakeup);
        const auto values = Render();
        for (uint32_t i = 0; i < kPoints; ++i)
          ASSERT_NEAR(values[0][i], Display(s.output(XAt(i, h)), h), 0.5 + 1e-6) << "point " << i;
      }
    }
  }
}

TEST_F(MiniCurveDisplay, TheHistoryShowsTheLastSecondsOfGainReduction) {
  for (bool hostRanges : {false, true}) {
    SCOPED_TRACE(hostRanges ? "host ranges" : "own ranges");
    const clap_mini_curve_display_curve_hints h = hostRanges ? clap_mini_curve_display_curve_hints{-8, 0, -24, 0}
                                                             : kHistoryDefaults;
    host.curveHints.clear();
    if (hostRanges) host.curveHints[CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_REDUCTION] = h;
    plugin.reset();
    CreateInstance();
    SetParam(kThreshold, 0.5);  // -30 dB
    SetParam(kAttack, 0.0);
    SetParam(kRelease, 0.0);
    Activate();
    // 2 s of silence, then 1 s of a full-scale square: 22.5 dB of reduction.
    SteadyPeak(0.0, 375);
    SteadyPeak(1.0, 188);
    const auto values = Render();
    EXPECT_NEAR(values[1][kPoints - 1], Display(-22.5, h), 1.0);  // now
    for (uint32_t i = 0; i < kPoints; ++i) {
      const double age = -XAt(i, h);
      if (age > 0.05 && age < 0.95) {
        EXPECT_NEAR(values[1][i], Display(-22.5, h), 1.0) << "point " << i;
      } else if (age > 1.05) {
        EXPECT_EQ(values[1][i], Display(0.0, h)) << "point " << i;  // silence, or before the history
      }
    }
  }
}

TEST_F(MiniCurveDisplay, AxesAreNamed) {
  CreateInstance();
  ASSERT_EQ(Curves()->get_curve_count(plugin->clap()), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    char x[64] = {}, y[64] = {};
    ASSERT_TRUE(Curves()->get_axis_name(plugin->clap(), i, x, y, sizeof(x)));
    const std::string xName = x;
    EXPECT_TRUE(xName.find("(dB)") != std::string::npos || xName.find("(s)") != std::string::npos) << x;
    EXPECT_NE(std::string(y).find("(dB)"), std::string::npos) << y;
  }
  char x[64], y[64];
  EXPECT_FALSE(Curves()->get_axis_name(plugin->clap(), 2, x, y, sizeof(x)));
}

// A host that shows the curves learns that the history moves by itself, and
// that the transfer curve changed when Threshold does; one that does not
// show them hears nothing.
TEST_F(MiniCurveDisplay, AnObservingHostHearsOfChanges) {
  for (bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "observed" : "not observed");
    plugin.reset();
    host.calls().clear();
    CreateInstance();
    Activate();
    Curves()->set_observed(plugin->clap(), observed);
    EXPECT_EQ(host.calls().contains("mini-curve-display.set_dynamic 1"), observed);
    SteadyPeak(0.5, 10);  // activation's own parameter changes pass
    while (plugin->pump()) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    while (plugin->pump()) {
    }
    host.calls().clear();

    clapHost::InputEvents in;
    in.paramValue(0, kThreshold, 0.4);
    clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float64);
    plugin->process(buffers, &in);
    EXPECT_EQ(HostHearsOfAChange(), observed);
  }
}

}  // namespace
}  // namespace vantorTest
