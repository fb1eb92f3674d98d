// The VST3 edition sounds exactly like the CLAP edition: the same program,
// settings, block partition and parameter points through Vantor.vst3 (the
// project's VST3 host) and through Vantor.clap (its CLAP host, with each
// point as an event at the same sample) give the same samples.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

// A busy setting at the start, then the threshold and parallel moved at
// points inside blocks, the way a host plays automation.
std::vector<Point> Automation(size_t frames) {
  std::vector<Point> points = {{0, kThreshold, 0.5},  {0, kRatio, 0.5},      {0, kAttack, 0.05},
                               {0, kRelease, 0.08},   {0, kImpetus, 0.3},    {0, kAutoMakeup, 1.0},
                               {0, kDetectorHPF, 0.26}};
  for (size_t f = 700; f < frames; f += 997) {
    points.push_back({f, kThreshold, 0.35 + 0.25 * std::sin(static_cast<double>(f) * 0.001)});
    points.push_back({f + 13, kParallel, static_cast<double>(f % 50) / 100.0});
  }
  return points;
}

std::vector<Point> With(std::vector<Point> points, std::initializer_list<Point> more) {
  points.insert(points.end(), more);
  return points;
}

struct Case {
  const char* name;
  Render render;
};

Render Make(bool mono, bool sidechain, bool offline, bool wide, std::vector<uint32_t> partition,
            std::vector<Point> points) {
  Render r;
  r.mono = mono;
  r.sidechain = sidechain;
  r.offline = offline;
  r.doublePrecision = wide;
  r.partition = std::move(partition);
  r.points = std::move(points);
  return r;
}

TEST(Vst3SameSound, EqualsClapSampleForSample) {
  const size_t frames = 24000;
  const std::vector<Point> automation = Automation(frames);
  const Point sidechainOn = {0, kSidechainSwitch, 1.0};
  const Point hiResOn = {0, kHiRes, 1.0};
  const Case cases[] = {
      {"stereo", Make(false, false, false, false, {256}, automation)},
      {"stereo, uneven blocks", Make(false, false, false, false, {64, 300, 17, 512, 1}, automation)},
      {"stereo, 64-bit", Make(false, false, false, true, {256}, automation)},
      {"stereo sidechain", Make(false, true, false, false, {128}, With(automation, {sidechainOn}))},
      {"stereo, switch on, sidechain bus inactive", Make(false, false, false, false, {128}, With(automation, {sidechainOn}))},
      {"mono", Make(true, false, false, false, {256}, automation)},
      {"mono sidechain, uneven blocks, 64-bit", Make(true, true, false, true, {33, 480}, With(automation, {sidechainOn}))},
      {"stereo HiRes, meter switched inside a block", Make(false, false, false, false, {256},
                                                           With(automation, {hiResOn, {10001, kMeter, 1.0}}))},
      {"mono HiRes sidechain", Make(true, true, false, false, {200}, With(automation, {hiResOn, sidechainOn}))},
      {"stereo offline", Make(false, false, true, false, {512}, automation)},
      {"mono offline, 64-bit, uneven blocks", Make(true, false, true, true, {100, 1000}, automation)},
      {"points on every sample of a block", Make(false, false, false, false, {64}, [] {
         std::vector<Point> p;
         for (size_t f = 4096; f < 4096 + 64; ++f) p.push_back({f, kThreshold, 0.2 + 0.01 * static_cast<double>(f % 7)});
         return p;
       }())},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  Case dataOnly = {"stereo offline in the process data only", Make(false, true, true, false, {256}, automation)};
  dataOnly.render.offlineInDataOnly = true;
  all.push_back(dataOnly);
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    uint32_t vst3Latency = 0, clapLatency = 0;
    const Channels vst3 = RenderVst3(c.render, &vst3Latency);
    const Channels clap = RenderClap(c.render, &clapLatency);
    ASSERT_EQ(vst3.size(), clap.size());
    EXPECT_EQ(MaxDifference(vst3, clap), 0.0);
    // Not a trivial equality: the compressor acted on the program.
    Channels dry;
    for (size_t ch = 0; ch < vst3.size(); ++ch) {
      const std::vector<float> x = Program(frames, static_cast<uint32_t>(ch));
      dry.emplace_back(x.begin(), x.end());
    }
    EXPECT_GT(MaxDifference(vst3, dry), 0.01);
    if (c.render.offline && !c.render.offlineInDataOnly) {
      // Offline rendering runs at HiRes, whose latency the host is told.
      EXPECT_GT(vst3Latency, 0u);
      EXPECT_EQ(vst3Latency, clapLatency);
    }
  }
}

// Out-of-range points are taken at the nearest end and NaN points never
// reach the sound: the output equals a render with the clamped points only.
TEST(Vst3SameSound, OutOfRangeAndNaNPointsAreClampedOrIgnored) {
  Render wild = Make(false, false, false, false, {256}, {{0, kThreshold, 0.6},
                                                          {1000, kThreshold, -3.0},
                                                          {2000, kThreshold, NAN},
                                                          {3000, kRatio, 7.0},
                                                          {4000, kCompensation, INFINITY},
                                                          {5000, kRelease, NAN}});
  Render tame = Make(false, false, false, false, {256},
                     {{0, kThreshold, 0.6}, {1000, kThreshold, 0.0}, {3000, kRatio, 1.0}});
  wild.frames = tame.frames = 8000;
  EXPECT_EQ(MaxDifference(RenderVst3(wild), RenderVst3(tame)), 0.0);
}

}  // namespace
}  // namespace vst3Test
