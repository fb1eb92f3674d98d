// HiRes changes the latency, and each latency change costs the host a
// restart (deactivate + activate). Rapid toggles, preset and state loads must
// ask for one only when the latency really changes, once per change, and
// never for a change undone before the host heard of it.
#include <chrono>
#include <thread>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 240;  // a HiRes fade is 720 samples: 3 blocks each way

class LatencyRestart : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    Activate(kRate, kFrames);
    buffers.fillInputs(0.25);
  }
  void Toggle(double hiRes) {
    clapHost::InputEvents events;
    events.paramValue(0, kHiRes, hiRes);
    plugin->process(buffers, &events);
  }
  void Run(int blocks) {
    for (int b = 0; b < blocks; ++b) plugin->process(buffers);
  }
  // Lets the idle timer see the audio thread's latest state (it runs every
  // 100 ms with no editor open), then runs what it handed to the main
  // thread, as a host's main loop that comes round after that would.
  void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < until) {
      plugin->pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Factory preset 7 and its HiRes variant.
  static constexpr const char* kPresetKey = "7";
  static constexpr const char* kHiResVariantKey = "49";
  bool LoadPreset(const char* key) {
    const auto* ext = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    return ext->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key);
  }
  size_t Restarts() const { return host.calls().count("request_restart"); }
  uint32_t Latency() {
    const auto* latency = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    return latency->get(plugin->clap());
  }

  clapHost::AudioBuffers buffers{{2}, {2}, kFrames, clapHost::SampleSize::Float64};
};

TEST_F(LatencyRestart, TogglesUndoneBeforeTheHostHearsOfThemAskNothing) {
  // Undone within one block, halfway through the fade-out, and after the
  // switch completed but before the idle timer ran.
  Toggle(1);
  Toggle(0);
  Run(10);
  Toggle(1);
  Run(1);
  Toggle(0);
  Run(10);
  Toggle(1);
  Run(8);
  Toggle(0);
  Run(10);
  // A preset storm: a preset and its HiRes variant in turn, ending without HiRes.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(LoadPreset(i % 2 == 0 ? kHiResVariantKey : kPresetKey));
    Run(i % 3 + 1);
  }
  ASSERT_TRUE(LoadPreset(kPresetKey));
  Run(10);
  Settle();
  EXPECT_EQ(Restarts(), 0u);
  EXPECT_EQ(Latency(), 0u);
  EXPECT_EQ(plugin->paramValue(kHiRes).value_or(-1), 0.0);
}

TEST_F(LatencyRestart, ARealChangeAsksOnceHoweverOftenItFlipsBeforeTheRestart) {
  Toggle(1);
  Run(8);
  Settle();
  EXPECT_EQ(Restarts(), 1u);

  // The host has not restarted yet: flips back and forth, through parameter
  // events and state loads, ask nothing more.
  const auto on = plugin->saveState();
  Toggle(0);
  Run(8);
  Settle();
  ASSERT_TRUE(on.has_value());
  ASSERT_TRUE(plugin->loadState(*on));
  Run(8);
  Settle();
  EXPECT_EQ(Restarts(), 1u);

  // The restart reports the latency as it is by then, and asks nothing more.
  plugin->stopProcessing();
  plugin->deactivate();
  Activate(kRate, kFrames);
  EXPECT_GT(Latency(), 0u);
  Run(8);
  Settle();
  EXPECT_EQ(Restarts(), 1u);

  // After the restart a new change asks again.
  Toggle(0);
  Run(8);
  Settle();
  EXPECT_EQ(Restarts(), 2u);
}

}  // namespace
}  // namespace vantorTest
