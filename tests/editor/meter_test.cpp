// Meter ballistics and maps: messages are applied at chosen times so that
// hold and release are exact.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/controls/IBitmapMeterControl.h"
#include "trellis/IBufferSender.h"

namespace editortest {
namespace {

using namespace trellis::gfx;
using Meter = IBitmapMeterControl<1>;

// A strip of 121 frames, each 130 by 56, with no pixel data; the meter takes one frame's size, so
// a meter at (460, 50) spans to (590, 106).
IBitmap MeterStrip() {
  IBitmap b;
  b.W = 130;
  b.H = 56 * 121;
  b.N = 121;
  return b;
}

// Linear amplitude to decibels: 0.5 gives about −6.02 dB.
double Db(double linear) { return 20.0 * std::log10(linear); }

TEST(MeterMap, InterpolatesBetweenPointsAndClampsAtTheEnds) {
  struct Case {
    const MeterMap* map;
    double dB, position;
  } cases[] = {
      {&kDefaultMeterMap, Db(0.5), 0.67 + (Db(0.5) + 10.0) / 10.0 * 0.16},
      {&kDefaultMeterMap, 12.0, 1.0},
      {&kDefaultMeterMap, -70.0, 0.0},
      {&kDefaultMeterMap, -20.0, 0.5},
      {&kGainReductionMeterMap, 0.0, 1.0},
      {&kGainReductionMeterMap, -7.5, 0.5},
      {&kGainReductionMeterMap, -40.0, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(MeterPosition(*c.map, c.dB), c.position, 1e-9) << c.dB << " dB";
  // A one-point map gives that point's position for any level, here 0.4 for 5 dB.
  EXPECT_EQ(MeterPosition(MeterMap{{-3.0, 0.4}}, 5.0), 0.4);
}

TEST(Meter, SteadyHalfLevelShowsFrame89) {
  Meter meter(460.f, 50.f, MeterStrip(), kDefaultMeterMap);
  EXPECT_EQ(meter.GetRECT(), IRECT(460.f, 50.f, 590.f, 106.f));
  // Ten messages 20 ms apart at 0.5 settle the value at 0.67 + (−6.02 + 10) / 10 × 0.16 ≈ 0.734 on
  // the default map, frame 89 of 121.
  for (int i = 0; i < 10; ++i) meter.ApplyLevel(0.5, 100.0 + 0.02 * i);
  EXPECT_NEAR(meter.GetValue(), 0.734, 0.001);
  EXPECT_EQ(IBitmapBase::FrameForValue(121, meter.GetValue()), 89);

  // While the level stays within the frame shown nothing is redrawn; a level
  // that shows another frame is.
  meter.SetClean();
  // Alternating 0.5 and 0.499 stays within frame 89, so the meter must stay clean.
  for (int i = 10; i < 20; ++i) meter.ApplyLevel(i % 2 ? 0.5 : 0.499, 100.0 + 0.02 * i);
  EXPECT_EQ(IBitmapBase::FrameForValue(121, meter.GetValue()), 89);
  EXPECT_FALSE(meter.IsDirty());
  meter.ApplyLevel(0.7, 100.5);
  EXPECT_NE(IBitmapBase::FrameForValue(121, meter.GetValue()), 89);
  EXPECT_TRUE(meter.IsDirty());
}

TEST(Meter, HoldsAPeakFor50MsThenFalls60DbPer300Ms) {
  Meter meter(0.f, 0.f, MeterStrip(), kDefaultMeterMap);
  meter.ApplyLevel(1.0, 10.0);
  meter.ApplyLevel(0.01, 10.04);
  EXPECT_EQ(meter.GetLevel(), 1.0);  // still held
  meter.ApplyLevel(0.0, 10.06);       // hold over: decays from the held level for 20 ms
  EXPECT_NEAR(Db(meter.GetLevel()), -60.0 * 0.02 / 0.3, 1e-6);
  // Three more messages 100 ms apart make 0.32 s of fall since the decay began: −64 dB.
  for (double t : {10.16, 10.26, 10.36}) meter.ApplyLevel(0.0, t);
  EXPECT_NEAR(Db(meter.GetLevel()), -60.0 * 0.32 / 0.3, 1e-6);
}

TEST(Meter, ALongSilenceFallsAtMost20DbOnTheNextMessage) {
  Meter meter(0.f, 0.f, MeterStrip(), kDefaultMeterMap);
  meter.ApplyLevel(1.0, 0.0);
  // At 0.2 s the 50 ms hold is over, so the meter is already falling.
  meter.ApplyLevel(0.0, 0.2);  // leaves the hold
  const double before = meter.GetLevel();
  // Two silent seconds would fall 400 dB at 60 dB per 300 ms; the fall on this one message is
  // limited to 20 dB.
  meter.ApplyLevel(0.0, 2.2);
  EXPECT_NEAR(Db(meter.GetLevel()) - Db(before), -20.0, 1e-6);
}

TEST(Meter, OnlyLevelMessagesToAnEnabledMeterCount) {
  Meter meter(0.f, 0.f, MeterStrip(), kGainReductionMeterMap);
  trellis::ISenderData<2, 128> message(1, 2, 0);
  message.Fill(1.0f);
  // Tag 0 carries the level: full scale reads 0 dB, the top of the gain-reduction map.
  meter.OnMsgFromDelegate(0, int(sizeof message), &message);
  EXPECT_EQ(meter.GetValue(), 1.0);

  // A message under tag 1 is ignored, and once disabled the meter ignores tag 0 too, so the level
  // stays 1.0.
  meter.OnMsgFromDelegate(1, int(sizeof message), &message);
  meter.SetDisabled(true);
  message.Fill(0.1f);
  meter.OnMsgFromDelegate(0, int(sizeof message), &message);
  EXPECT_EQ(meter.GetLevel(), 1.0);
}

TEST(Meter, ANewMapShowsTheSameLevelDifferently) {
  Meter meter(0.f, 0.f, MeterStrip(), kDefaultMeterMap);
  // −7.5 dB reads as 0.5 on the gain-reduction map; after the map changes, the next message keeps
  // the level and moves the value.
  meter.ApplyLevel(std::pow(10.0, -7.5 / 20.0), 1.0);
  const double level = meter.GetLevel();
  meter.SetMeterMap(kGainReductionMeterMap);
  meter.ApplyLevel(level, 1.001);
  EXPECT_EQ(meter.GetLevel(), level);
  EXPECT_NEAR(meter.GetValue(), 0.5, 1e-6);
}

}  // namespace
}  // namespace editortest
