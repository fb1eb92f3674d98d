// The level history the audio thread keeps for the host's curves, the
// editor's graph and the LV2 inline display (plugin/GainReductionHistory.h):
// slices of at least the minimum length with merged short blocks, levels kept
// to 1/128 dB, fixed memory that reaches back the longest span at any rate,
// the reader of the gain reduction alone, and readers on other threads that
// never see a slice half written. And through the built module: the host's
// history curve still reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/GainReductionHistory.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

double Db(double linear) { return 20.0 * std::log10(linear); }

std::vector<LevelSlice> Slices(const GainReductionHistory& history) {
  std::vector<LevelSlice> slices;
  history.VisitSlicesNewestFirst([&](const LevelSlice& s) {
    slices.push_back(s);
    return true;
  });
  return slices;
}

TEST(LevelHistory, ShortBlocksAreMergedIntoSlicesOfTheirLoudestAndDeepest) {
  auto history = std::make_unique<GainReductionHistory>();
  history->SetSampleRate(48000.0);
  EXPECT_EQ(history->MinFrames(), 128u);
  history->Add(-3.0, 64, {0.5, 0.25, 0.1});
  EXPECT_EQ(history->SlicesWritten(), 0u) << "64 frames are not a slice yet";
  history->Add(-1.0, 64, {0.25, 0.5, 0.2});
  ASSERT_EQ(history->SlicesWritten(), 1u);
  const std::vector<LevelSlice> slices = Slices(*history);
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_EQ(slices[0].frames, 128u);
  EXPECT_DOUBLE_EQ(slices[0].reductionDb, -3.0);
  EXPECT_NEAR(slices[0].inputPeakDb, Db(0.5), 1.0 / 256);
  EXPECT_NEAR(slices[0].detectorPeakDb, Db(0.5), 1.0 / 256);
  EXPECT_NEAR(slices[0].outputPeakDb, Db(0.2), 1.0 / 256);

  // A silent block, then one longer than a slice's count holds.
  history->Add(0.0, 256, {});
  history->Add(-2.5, 100000, {1.0, 1.0, 2.0});
  const std::vector<LevelSlice> all = Slices(*history);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].frames + all[1].frames, 100000u);
  EXPECT_NEAR(all[0].outputPeakDb, Db(2.0), 1.0 / 256);
  EXPECT_EQ(all[2].inputPeakDb, GainReductionHistory::kFloorDb) << "silence sits on the floor";
  EXPECT_EQ(all[2].reductionDb, 0.0);
}

TEST(LevelHistory, TheGainReductionReaderSeesTheSameSlices) {
  auto history = std::make_unique<GainReductionHistory>();
  history->SetSampleRate(44100.0);
  for (int i = 0; i < 10; ++i) history->Add(-double(i), 512, {0.5, 0.5, 0.5});
  std::vector<std::pair<uint32_t, double>> seen;
  history->VisitNewestFirst([&](uint32_t frames, double reductionDb) {
    seen.emplace_back(frames, reductionDb);
    return seen.size() < 3;
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(512u, -9.0));
  EXPECT_EQ(seen[2], std::make_pair(512u, -7.0));
}

// Fixed memory: the slices grow with the rate so the ring still reaches back
// the longest span the graph shows.
TEST(LevelHistory, TheRingReachesBackTenSecondsAtAnyRate) {
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
    SCOPED_TRACE(rate);
    auto history = std::make_unique<GainReductionHistory>();
    history->SetSampleRate(rate);
    const uint32_t block = 64;
    for (double t = 0.0; t < 12.0; t += block / rate) history->Add(-1.0, block, {0.5, 0.5, 0.5});
    double seconds = 0.0;
    history->VisitNewestFirst([&](uint32_t frames, double) {
      seconds += frames / rate;
      return true;
    });
    EXPECT_GE(seconds, 10.0);
  }
}

// A writer far ahead of a reader: every slice the reader is given is whole
// (its three levels were written together) and they come newest first.
TEST(LevelHistory, ReadersOnOtherThreadsNeverSeeAHalfWrittenSlice) {
  auto history = std::make_unique<GainReductionHistory>();
  history->SetSampleRate(48000.0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint64_t n = 1; !stop.load(); ++n) {
      const double level = std::pow(10.0, -double(n % 4000) / 100.0 / 20.0);
      history->Add(-double(n % 4000) / 100.0, 128, {level, level, level});
    }
  });
  // Once the ring has come round, for a while: the writer overwrites what the reader reads.
  while (history->SlicesWritten() < 2 * GainReductionHistory::kCapacity) std::this_thread::yield();
  int visits = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    history->VisitSlicesNewestFirst([&](const LevelSlice& s) {
      EXPECT_EQ(s.frames, 128u);
      EXPECT_EQ(s.inputPeakDb, s.detectorPeakDb);
      EXPECT_EQ(s.inputPeakDb, s.outputPeakDb);
      EXPECT_NEAR(s.inputPeakDb, s.reductionDb, 1.0 / 256);
      ++visits;
      return true;
    });
  }
  stop = true;
  writer.join();
  EXPECT_GT(visits, 0);
}

// Through the built module: the host's gain-reduction curve reads the
// extended history as before (the editor's reading of the levels is tested
// with the editor).
TEST_F(VantorTest, TheHostsHistoryCurveReadsTheExtendedHistory) {
  Activate(48000.0, 256);
  SetParamReal(kThreshold, -20.0, -60.0, 0.0);
  const double peak = SteadyPeak(0.5, 40, 256);
  EXPECT_GT(peak, 0.0);
  // The host's history curve shows the reduction of a -6 dBFS square
  // compressed at -20 dB, 4:1: about -10.5 dB.
  const auto* curves = plugin->extension<clap_plugin_mini_curve_display>(CLAP_EXT_MINI_CURVE_DISPLAY);
  ASSERT_NE(curves, nullptr);
  std::vector<uint16_t> values(8);
  clap_mini_curve_display_curve_data data[2] = {{-1, values.data(), 8}, {-1, values.data(), 8}};
  ASSERT_EQ(curves->render(plugin->clap(), data, 2), 2u);
  const double now = -30.0 + values[7] / 65535.0 * 30.0;
  EXPECT_NEAR(now, -10.5, 0.5);
}

}  // namespace
}  // namespace vantorTest
