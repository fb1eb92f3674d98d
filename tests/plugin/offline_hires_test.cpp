// An offline render runs HiRes at its render quality whatever the HiRes
// parameter says: a state loaded or an A/B switch in the middle of the render
// resends HiRes "off", and the render goes on exactly as it started, with the
// same latency; back in real time the parameter counts again.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 256;
constexpr int kBlocks = 40;
constexpr int kActionBlock = 10;
constexpr clap_id kSwitchToB = 11;
const std::vector<double> kDefaults = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};

class OfflineHiRes : public VantorTest {
 protected:
  std::unique_ptr<clapHost::PluginInstance> OfflineInstance(double hiRes) {
    std::string error;
    auto instance = clapHost::PluginInstance::create(module, host, kPluginId, &error);
    EXPECT_TRUE(instance) << error;
    if (!instance) return nullptr;
    const auto* render = instance->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    EXPECT_TRUE(render->set(instance->clap(), CLAP_RENDER_OFFLINE));
    std::vector<double> values = kDefaults;
    values[kHiRes] = hiRes;
    EXPECT_TRUE(instance->loadState(StateOf(values)));
    EXPECT_TRUE(instance->activate(kRate, 1, kFrames));
    EXPECT_TRUE(instance->startProcessing());
    return instance;
  }
  static uint32_t Latency(clapHost::PluginInstance& instance) {
    return instance.extension<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(instance.clap());
  }
  // A loud tone, so that the compressor works and the converters show.
  std::vector<double> Render(clapHost::PluginInstance& instance,
                             const std::function<void(clapHost::PluginInstance&)>& action = nullptr) {
    clapHost::AudioBuffers buffers({2}, {2}, kFrames, clapHost::SampleSize::Float64);
    std::vector<double> out;
    for (int b = 0; b < kBlocks; ++b) {
      if (b == kActionBlock && action) action(instance);
      for (uint32_t i = 0; i < kFrames; ++i) {
        const double x = 0.9 * std::sin(2 * M_PI * 997.0 * (b * kFrames + i) / kRate);
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, x);
      }
      instance.process(buffers);
      for (uint32_t i = 0; i < kFrames; ++i) out.push_back(buffers.output(0, 0, i));
      // Whatever the instance hands to the main thread runs, as in a host.
      instance.pump();
    }
    return out;
  }
};

TEST_F(OfflineHiRes, StateLoadOrSwitchMidRenderKeepsHiResAndItsLatency) {
  auto reference = OfflineInstance(0);
  ASSERT_TRUE(reference);
  const uint32_t offlineLatency = Latency(*reference);
  ASSERT_GT(offlineLatency, 0u) << "HiRes is forced on for the render";
  const std::vector<double> expected = Render(*reference);
  reference.reset();

  const auto loadHiResOff = [](clapHost::PluginInstance& p) { ASSERT_TRUE(p.loadState(StateOf(kDefaults))); };
  const auto switchSlots = [](clapHost::PluginInstance& p) {
    const auto* menu = p.extension<clap_plugin_context_menu>(CLAP_EXT_CONTEXT_MENU);
    const clap_context_menu_target global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
    ASSERT_TRUE(menu->perform(p.clap(), &global, kSwitchToB));
  };
  struct Case {
    const char* what;
    double hiResAtStart;
    std::function<void(clapHost::PluginInstance&)> action;
  };
  for (const Case& c : {Case{"state load, HiRes forced", 0, loadHiResOff},
                        Case{"state load, HiRes chosen", 1, loadHiResOff},
                        Case{"A/B switch, HiRes forced", 0, switchSlots}}) {
    SCOPED_TRACE(c.what);
    host.calls().clear();
    plugin = OfflineInstance(c.hiResAtStart);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(Latency(*plugin), offlineLatency);
    const std::vector<double> out = Render(*plugin, c.action);
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "sample " << i;
    // The idle timer would have handed a latency change on by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    plugin->pump();
    EXPECT_EQ(Latency(*plugin), offlineLatency);
    EXPECT_FALSE(host.calls().contains("request_restart"));

    // The render is over: the parameter (off) holds again.
    plugin->stopProcessing();
    plugin->deactivate();
    const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    ASSERT_TRUE(render->set(plugin->clap(), CLAP_RENDER_REALTIME));
    ASSERT_TRUE(plugin->activate(kRate, 1, kFrames));
    EXPECT_EQ(Latency(*plugin), 0u);
    plugin->deactivate();
    plugin.reset();
  }
}

}  // namespace
}  // namespace vantorTest
