// Parameters written by the main thread, read by the audio thread and the idle
// timer at the same time: run under ThreadSanitizer, this shows no race.
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

TEST_F(VantorTest, StateAndPresetLoadsWhileProcessing) {
  Activate(48000.0, 128);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    clapHost::AudioBuffers buffers({2}, {2}, 128, clapHost::SampleSize::Float32);
    clapHost::InputEvents events;
    int b = 0;
    while (!stop.load()) {
      for (uint32_t i = 0; i < 128; ++i) {
        const double x = 0.8 * std::sin(0.02 * (b * 128 + i));
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, x);
      }
      events.clear();
      events.paramValue(0, kAttack, (b % 100) / 100.0);  // automation from the host
      events.paramValue(0, kRatio, b % 5);
      plugin->process(buffers, &events);
      for (uint32_t i = 0; i < 128; ++i) ASSERT_TRUE(std::isfinite(buffers.output(0, 0, i)));
      ++b;
      blocks = b;
    }
  });

  const auto* presetLoad = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  std::vector<double> values = {-30, 2, 3, 100, 50, 10, 1, 60, 1, 50, 1, 1};
  std::vector<uint8_t> state(96);
  for (int round = 0; round < 60; ++round) {
    const std::string key = std::to_string(1 + round % 94);
    ASSERT_TRUE(presetLoad->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key.c_str()));
    values[0] = -1.0 * round;
    values[6] = round % 2;  // HiRes toggles start switches on the audio thread
    std::memcpy(state.data(), values.data(), 96);
    ASSERT_TRUE(plugin->loadState(state));
    for (clap_id id = 0; id < kNumParams; ++id) ASSERT_TRUE(plugin->paramValue(id));
    ASSERT_TRUE(plugin->saveState());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  while (blocks.load() < 50) std::this_thread::yield();
  stop = true;
  audio.join();
  while (plugin->pump()) {
  }
}

}  // namespace
}  // namespace vantorTest
