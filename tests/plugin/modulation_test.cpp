// Non-destructive modulation: the host's amount moves what the signal path
// hears, never the base value that the host, the editor and the state see.
#include <functional>
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

class Modulation : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    CreateInstance();
    // The fastest envelope, so a level settles well within the measured blocks.
    SetParam(kAttack, 0.0);
    SetParam(kRelease, 0.0);
    Activate();
  }

  // One block carrying `in`, then the settled peak of a full-scale square.
  double PeakAfter(clapHost::InputEvents& in) {
    clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float64);
    plugin->process(buffers, &in);
    return SteadyPeak(1.0, 40);
  }

  static clap_event_param_mod_t Mod(clap_id param, double amount) {
    clap_event_param_mod_t e{};
    e.header = {sizeof(e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
    e.param_id = param;
    e.note_id = e.port_index = e.channel = e.key = -1;
    e.amount = amount;
    return e;
  }
};

TEST_F(Modulation, LowersTheLevelWhileTheBaseValueStays) {
  const double base = SteadyPeak(1.0, 40);
  const auto stateBefore = plugin->saveState();

  clapHost::InputEvents down;
  down.paramMod(0, kThreshold, -0.5);  // 0 dB → -30 dB
  const double modulated = PeakAfter(down);
  EXPECT_LT(LinearToDb(modulated), LinearToDb(base) - 10.0);
  EXPECT_EQ(plugin->paramValue(kThreshold), 1.0);
  EXPECT_EQ(plugin->saveState(), stateBefore);

  clapHost::InputEvents end;
  end.paramMod(0, kThreshold, 0.0);
  EXPECT_EQ(PeakAfter(end), base);
}

TEST_F(Modulation, AnAmountPastTheRangeIsClampedToIt) {
  clapHost::InputEvents toMin;
  toMin.paramValue(0, kThreshold, 0.0);
  const double atMin = PeakAfter(toMin);
  clapHost::InputEvents reset;
  reset.paramValue(0, kThreshold, 1.0);
  PeakAfter(reset);
  clapHost::InputEvents far;
  far.paramMod(0, kThreshold, -5.0);
  EXPECT_EQ(PeakAfter(far), atMin);
}

// Everything that ends modulation brings back exactly the unmodulated level.
TEST_F(Modulation, EndsWithAnAmountOfZeroResetStateLoadOrDeactivation) {
  const double base = SteadyPeak(1.0, 40);
  const auto state = plugin->saveState();
  ASSERT_TRUE(state);
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"amount 0",
       [&] {
         clapHost::InputEvents in;
         in.paramMod(0, kThreshold, 0.0);
         clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float64);
         plugin->process(buffers, &in);
       }},
      {"reset", [&] { plugin->reset(); }},
      {"state load",
       [&] {
         plugin->stopProcessing();
         EXPECT_TRUE(plugin->loadState(*state));
         plugin->startProcessing();
       }},
      {"deactivation",
       [&] {
         plugin->stopProcessing();
         plugin->deactivate();
         Activate();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clapHost::InputEvents down;
    down.paramMod(0, kThreshold, -0.5);
    ASSERT_LT(PeakAfter(down), base);
    c.end();
    EXPECT_EQ(SteadyPeak(1.0, 40), base);
  }
}

// Vantor has no voices: modulation aimed at a note, key, channel or port
// (and modulation of a switch) changes nothing.
TEST_F(Modulation, IgnoresTargetedModulationAndSwitches) {
  const double base = SteadyPeak(1.0, 40);
  struct Case {
    const char* name;
    clap_event_param_mod_t event;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto change) {
    clap_event_param_mod_t e = Mod(kThreshold, -0.5);
    change(e);
    cases.push_back({name, e});
  };
  add("note", [](auto& e) { e.note_id = 3; });
  add("key", [](auto& e) { e.key = 60; });
  add("channel", [](auto& e) { e.channel = 0; });
  add("port", [](auto& e) { e.port_index = 0; });
  add("a switch", [](auto& e) { e.param_id = kRatio; e.amount = 3.0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clapHost::InputEvents in;
    in.push(c.event.header);
    EXPECT_EQ(PeakAfter(in), base);
  }
}

}  // namespace
}  // namespace vantorTest
