// clap.gain-adjustment-metering/0: the host's own gain-reduction meter reads
// the reduction before makeup that the last processed sample received, and 0
// whenever the plug-in is not processing.
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

class GainAdjustmentMetering : public VantorTest {
 protected:
  double Read() {
    const auto* metering =
        plugin->extension<clap_plugin_gain_adjustment_metering>(CLAP_EXT_GAIN_ADJUSTMENT_METERING);
    EXPECT_TRUE(metering);
    if (!metering) return NAN;
    clapHost::AudioThreadScope audio(host);
    return metering->get(plugin->clap());
  }
};

TEST_F(GainAdjustmentMetering, NegativeUnderCompressionAndZeroInSilenceOrWhenStopped) {
  CreateInstance();
  SetParam(kThreshold, 0.5);  // -30 dB
  SetParam(kAttack, 0.0);
  SetParam(kRelease, 0.0);
  SetParam(kCompensation, 1.0);  // +20 dB of makeup, which the meter leaves out
  EXPECT_EQ(Read(), 0.0);
  Activate();
  EXPECT_EQ(Read(), 0.0);

  // A full-scale square is 30 dB over the threshold; at 4:1 that is 22.5 dB less.
  SteadyPeak(1.0, 40);
  EXPECT_NEAR(Read(), -22.5, 0.01);

  SteadyPeak(0.0, 200);
  EXPECT_EQ(Read(), 0.0);

  SteadyPeak(1.0, 40);
  ASSERT_LT(Read(), -20.0);
  plugin->stopProcessing();
  EXPECT_EQ(Read(), 0.0);
}

}  // namespace
}  // namespace vantorTest
