// HiRes: 4x oversampling, its fade, and the latency it reports.
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr double kRate = 48000.0;

class HiRes : public VantorTest {
 protected:
  uint32_t Latency() {
    const auto* latency = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    return latency->get(plugin->clap());
  }
  void SetRenderMode(clap_plugin_render_mode mode) {
    const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    ASSERT_TRUE(render->set(plugin->clap(), mode));
  }
  // Waits for the idle timer to hand a main-thread request to the host, then
  // runs it as the host's main loop would.
  bool PumpMainThread(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (plugin->pump()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(HiRes, OnAtActivationReportsTheConverterLatency) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    CreateInstance();
    SetParam(kHiRes, 1);
    Activate(rate, 256);
    EXPECT_GT(Latency(), 0u);
    EXPECT_LT(Latency(), 64u);
    EXPECT_TRUE(host.calls().contains("latency.changed"));

    // A tone comes out delayed by exactly the reported latency and otherwise unchanged.
    SetParam(kParallel, 1.0);
    const uint32_t latency = Latency();
    clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float64);
    std::vector<double> in, out;
    for (int b = 0; b < 40; ++b) {
      for (uint32_t i = 0; i < 256; ++i) {
        const double x = 0.5 * std::sin(2 * M_PI * 100.0 * (b * 256 + i) / rate);
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, x);
        in.push_back(x);
      }
      plugin->process(buffers);
      for (uint32_t i = 0; i < 256; ++i) out.push_back(buffers.output(0, 0, i));
    }
    for (uint32_t i = 0; i < latency; ++i) EXPECT_EQ(out[i], 0.0) << "the first block starts with the latency's zeros";
    for (size_t i = 2000; i < out.size(); ++i) ASSERT_NEAR(out[i], in[i - latency], 1e-4) << i;
    plugin->deactivate();
    plugin.reset();
    host.calls().clear();
  }
}

TEST_F(HiRes, RunTimeSwitchFadesAndHandsTheLatencyToTheHost) {
  Activate(kRate, 240);
  SetParam(kParallel, 1.0);  // output = input, so the fade is all that shows
  clapHost::AudioBuffers buffers({2}, {2}, 240, clapHost::SampleSize::Float64);
  buffers.fillInputs(0.5);
  for (int b = 0; b < 20; ++b) plugin->process(buffers);
  ASSERT_EQ(buffers.output(0, 0, 239), 0.5);
  EXPECT_EQ(Latency(), 0u);

  clapHost::InputEvents on;
  on.paramValue(0, kHiRes, 1);
  std::vector<double> out;
  for (int b = 0; b < 8; ++b) {
    plugin->process(buffers, b == 0 ? &on : nullptr);
    for (uint32_t i = 0; i < 240; ++i) out.push_back(buffers.output(0, 0, i));
  }
  const int ramp = 720;  // 15 ms at 48 kHz
  for (int q = 0; q < ramp; ++q) ASSERT_NEAR(out[q], 0.5 * (1.0 - 0.9 * q / ramp), 1e-12) << "fade-out " << q;
  // The fade-in runs on the oversampled signal, which needs its latency and
  // a few samples of filter settling before it is steady again.
  for (int q = 200; q < ramp; ++q)
    ASSERT_NEAR(out[ramp + q], 0.5 * (0.1 + 0.9 * q / ramp), 1e-3) << "fade-in " << q;
  for (size_t i = 2 * ramp; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.5, 1e-6) << i;

  // The idle timer reports the new latency; the host restarts the plug-in.
  ASSERT_TRUE(PumpMainThread());
  EXPECT_TRUE(host.calls().contains("request_restart"));
  plugin->deactivate();
  host.calls().clear();
  Activate(kRate, 240);
  EXPECT_TRUE(host.calls().contains("latency.changed"));
  EXPECT_GT(Latency(), 0u);
}

TEST_F(HiRes, TurningBackDuringTheFadeOutFadesBackInWithoutSwitching) {
  Activate(kRate, 240);
  SetParam(kParallel, 1.0);
  clapHost::AudioBuffers buffers({2}, {2}, 240, clapHost::SampleSize::Float64);
  buffers.fillInputs(0.5);
  clapHost::InputEvents on, off;
  on.paramValue(0, kHiRes, 1);
  off.paramValue(0, kHiRes, 0);
  for (int b = 0; b < 20; ++b) plugin->process(buffers);  // Parallel settles at 100 %: output = input
  plugin->process(buffers, &on);
  ASSERT_NEAR(buffers.output(0, 0, 239), 0.5 * (1.0 - 0.9 * 239 / 720), 1e-12);
  // Mid fade-out: the gain turns round where it is and rises back to 1.
  std::vector<double> out;
  for (int b = 0; b < 4; ++b) {
    plugin->process(buffers, b == 0 ? &off : nullptr);
    for (uint32_t i = 0; i < 240; ++i) out.push_back(buffers.output(0, 0, i));
  }
  for (int j = 0; j < 240; ++j) ASSERT_NEAR(out[j], 0.5 * (1.0 - 0.9 * (240 - j) / 720), 1e-12) << j;
  for (size_t j = 240; j < out.size(); ++j) ASSERT_EQ(out[j], 0.5) << "direct, no latency: " << j;
  for (int b = 0; b < 10; ++b) plugin->process(buffers);
  PumpMainThread(std::chrono::milliseconds(300));  // a few idle ticks
  EXPECT_FALSE(host.calls().contains("request_restart"));
  EXPECT_EQ(Latency(), 0u);
}

TEST_F(HiRes, OfflineRenderingForcesHiResUntilBackInRealTime) {
  CreateInstance();
  SetRenderMode(CLAP_RENDER_OFFLINE);
  Activate(kRate, 512);
  const uint32_t offlineLatency = Latency();
  EXPECT_GT(offlineLatency, 0u) << "HiRes forced on for the offline render";
  plugin->deactivate();

  SetRenderMode(CLAP_RENDER_REALTIME);
  Activate(kRate, 512);
  EXPECT_EQ(Latency(), 0u);
  plugin->deactivate();

  // With HiRes switched on by the user, real time uses quality 2 and offline
  // quality 3, whose longer filters add latency.
  SetParam(kHiRes, 1);
  Activate(kRate, 512);
  const uint32_t realtimeLatency = Latency();
  plugin->deactivate();
  SetRenderMode(CLAP_RENDER_OFFLINE);
  Activate(kRate, 512);
  EXPECT_EQ(Latency(), offlineLatency);
  EXPECT_GT(offlineLatency, realtimeLatency);
}

}  // namespace
}  // namespace vantorTest
