// Parameter events take effect at their own sample within a block: the
// output before the event's time is untouched, and times a host gets wrong
// (out of order, past the block) are clamped into the block, never dropped.
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr uint32_t kFrames = 256;

struct TimedValue {
  uint32_t time;
  clap_id param;
  double value;
  bool modulation = false;  // a modulation amount rather than a value
};

class EventTiming : public VantorTest {
 protected:
  // A fresh instance after the same warm-up, then one block of a steady
  // square wave carrying `events` in the order given; the block's left output.
  std::vector<double> BlockWith(const std::vector<TimedValue>& events) {
    std::string error;
    auto instance = clapHost::PluginInstance::create(module, host, kPluginId, &error);
    EXPECT_TRUE(instance) << error;
    if (!instance) return {};
    EXPECT_TRUE(instance->activate(48000.0, 1, 512));
    EXPECT_TRUE(instance->startProcessing());
    clapHost::AudioBuffers buffers({2}, {2}, kFrames, clapHost::SampleSize::Float64);
    for (uint32_t i = 0; i < kFrames; ++i)
      for (uint32_t c = 0; c < 2; ++c) buffers.setInput(0, c, i, i % 2 ? -0.5 : 0.5);
    for (int b = 0; b < 20; ++b) instance->process(buffers);
    clapHost::InputEvents in;
    in.setKeepsTimeOrder(false);
    for (const TimedValue& e : events) {
      if (e.modulation)
        in.paramMod(e.time, e.param, e.value);
      else
        in.paramValue(e.time, e.param, e.value);
    }
    instance->process(buffers, &in);
    std::vector<double> out(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) out[i] = buffers.output(0, 0, i);
    return out;
  }
};

constexpr double kPlus6Db = 0.65;  // Compensation +6 dB, normalised over -20..20

TEST_F(EventTiming, AnEventChangesTheOutputFromItsSampleOnAndNotBefore) {
  const std::vector<double> plain = BlockWith({});
  for (bool modulation : {false, true}) {
    SCOPED_TRACE(modulation ? "modulation" : "value");
    const std::vector<double> changed =
        BlockWith({{128, kCompensation, modulation ? kPlus6Db - 0.5 : kPlus6Db, modulation}});
    for (uint32_t i = 0; i < 128; ++i) ASSERT_EQ(changed[i], plain[i]) << "sample " << i;
    for (uint32_t i = 128; i < kFrames; ++i) ASSERT_GT(std::fabs(changed[i]), std::fabs(plain[i])) << "sample " << i;
  }
}

// What a host sends, and the in-order block it must sound like.
TEST_F(EventTiming, TimesOutOfOrderOrPastTheBlockAreClampedIntoIt) {
  struct Case {
    const char* name;
    std::vector<TimedValue> sent, equivalent;
  };
  const Case cases[] = {
      {"past the block", {{300, kCompensation, kPlus6Db}}, {{255, kCompensation, kPlus6Db}}},
      {"earlier than the event before",
       {{200, kCompensation, kPlus6Db}, {100, kParallel, 0.5}},
       {{200, kCompensation, kPlus6Db}, {200, kParallel, 0.5}}},
      {"two at one sample, the later wins",
       {{64, kCompensation, kPlus6Db}, {64, kCompensation, 0.3}},
       {{64, kCompensation, 0.3}}},
      {"at the first sample", {{0, kThreshold, 0.7}}, {{0, kThreshold, 0.7}}},
      {"modulation past the block", {{400, kCompensation, 0.15, true}}, {{255, kCompensation, 0.15, true}}},
  };
  const std::vector<double> plain = BlockWith({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> sent = BlockWith(c.sent);
    EXPECT_EQ(sent, BlockWith(c.equivalent));
    EXPECT_NE(sent, plain);  // the event was not dropped
  }
}

}  // namespace
}  // namespace vantorTest
