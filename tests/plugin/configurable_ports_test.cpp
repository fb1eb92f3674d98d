// clap.configurable-audio-ports: a host's port requests select one of the six
// listed configurations, the same one clap.audio-ports-config would select,
// or are refused whole.
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

using Request = clap_audio_port_configuration_request;

// Builds an input-port request. The fourth field is the port type and the last is the details
// pointer, which these tests always leave null. The cases pass a type only where the type itself
// is under test.
Request In(uint32_t port, uint32_t channels, const char* type = nullptr) {
  return Request{true, port, channels, type, nullptr};
}
// The output counterpart of In(); only the is_input flag differs.
Request Out(uint32_t port, uint32_t channels, const char* type = nullptr) {
  return Request{false, port, channels, type, nullptr};
}

class ConfigurablePorts : public VantorTest {
 protected:
  const clap_plugin_configurable_audio_ports* Configurable() {
    return plugin->extension<clap_plugin_configurable_audio_ports>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
  }
  const clap_plugin_audio_ports_config* Configs() {
    return plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  }
  // The current ports in the form of a configuration name: "2.1-2".
  std::string Ports() {
    const auto* ports = plugin->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    // Joins the input channel counts with '.', adds a '-', then joins the output counts. For
    // example, a stereo main input, a mono sidechain and a stereo output give "2.1-2".
    std::string text;
    for (const bool input : {true, false}) {
      for (uint32_t i = 0; i < ports->count(plugin->clap(), input); ++i) {
        clap_audio_port_info info{};
        EXPECT_TRUE(ports->get(plugin->clap(), i, input, &info));
        if (i > 0) text += '.';
        text += std::to_string(info.channel_count);
      }
      if (input) text += "-";
    }
    return text;
  }
  // Configuration names use the same form as Ports(), so comparing the two checks the layout that
  // was actually applied, not just the return value.
  std::string ConfigName(uint32_t index) {
    clap_audio_ports_config config{};
    EXPECT_TRUE(Configs()->get(plugin->clap(), index, &config));
    return config.name;
  }
  // An empty vector passes a count of 0, which is the "nothing asked" case.
  bool CanApply(const std::vector<Request>& r) {
    return Configurable()->can_apply_configuration(plugin->clap(), r.data(), uint32_t(r.size()));
  }
  bool Apply(const std::vector<Request>& r) {
    return Configurable()->apply_configuration(plugin->clap(), r.data(), uint32_t(r.size()));
  }
};

TEST_F(ConfigurablePorts, RequestsSelectTheMatchingConfigurationOrAreRefused) {
  // A refused case expects false from both calls and an unchanged layout.
  constexpr int kRefused = -1;
  const struct Case {
    const char* name;
    uint32_t start;  // the configuration selected before the request
    std::vector<Request> requests;
    int expected;  // index of the configuration the request selects
  } cases[] = {
      {"mono in and out", 3, {In(0, 1), Out(0, 1)}, 0},
      {"mono with mono sidechain", 3, {In(0, 1), In(1, 1), Out(0, 1)}, 1},
      {"mono with stereo sidechain", 3, {In(0, 1), In(1, 2), Out(0, 1)}, 2},
      {"stereo in and out", 0, {In(0, 2), Out(0, 2)}, 3},
      {"stereo with mono sidechain", 0, {In(0, 2), In(1, 1), Out(0, 2)}, 4},
      {"stereo with stereo sidechain", 0, {In(0, 2, CLAP_PORT_STEREO), In(1, 2, CLAP_PORT_STEREO),
                                           Out(0, 2, CLAP_PORT_STEREO)}, 5},
      {"sidechain added, main ports kept", 3, {In(1, 1, CLAP_PORT_MONO)}, 4},
      {"sidechain removed", 5, {In(1, 0)}, 3},
      {"nothing asked keeps the current layout", 2, {}, 2},
      {"request order does not matter", 3, {Out(0, 1), In(1, 2), In(0, 1)}, 2},
      {"six channels", 3, {In(0, 6), Out(0, 6)}, kRefused},
      {"three-channel sidechain", 3, {In(1, 3)}, kRefused},
      {"sidechain without a main input", 3, {In(0, 0), In(1, 2), Out(0, 2)}, kRefused},
      {"output differs from the main input", 3, {In(0, 1), Out(0, 2)}, kRefused},
      {"output alone changed", 3, {Out(0, 1)}, kRefused},
      {"no output", 3, {Out(0, 0)}, kRefused},
      {"a second output port", 3, {Out(1, 2)}, kRefused},
      {"a third input port", 5, {In(2, 1)}, kRefused},
      {"type contradicts the count", 3, {In(0, 2, CLAP_PORT_MONO), Out(0, 2)}, kRefused},
      {"surround type", 3, {In(0, 2, "surround"), Out(0, 2, "surround")}, kRefused},
      {"one port asked for twice", 3, {In(0, 1), In(0, 2), Out(0, 2)}, kRefused},
  };
  CreateInstance();
  ASSERT_NE(Configurable(), nullptr);
  // The compat id must return the very same extension table, not a second copy.
  EXPECT_EQ(plugin->extension<void>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT), Configurable());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first selects its own starting configuration, so no case depends on how the
    // previous one ended.
    ASSERT_TRUE(Configs()->select(plugin->clap(), c.start));
    const std::string before = Ports();
    // Guards the assumption that configuration names equal Ports() strings, which the check after
    // apply relies on.
    ASSERT_EQ(before, ConfigName(c.start));

    // can_apply_configuration must give the same verdict as apply_configuration, and must leave
    // the ports untouched.
    EXPECT_EQ(CanApply(c.requests), c.expected != kRefused);
    EXPECT_EQ(Ports(), before) << "can_apply_configuration applied something";

    EXPECT_EQ(Apply(c.requests), c.expected != kRefused);
    EXPECT_EQ(Ports(), c.expected == kRefused ? before : ConfigName(uint32_t(c.expected)));
  }
  // A null request array with a nonzero count must be refused.
  EXPECT_FALSE(Configurable()->apply_configuration(plugin->clap(), nullptr, 1));
}

TEST_F(ConfigurablePorts, OnlyTheMainThreadOfAnInactivePluginCanApply) {
  const std::vector<Request> mono = {In(0, 1), Out(0, 1)};
  for (const bool threadCheck : {true, false}) {
    SCOPED_TRACE(threadCheck ? "host with thread check" : "host without thread check");
    // This is set before the instance is created in each round, so the two rounds test hosts with
    // and without thread-check.
    host.setExtensionPresent(CLAP_EXT_THREAD_CHECK, threadCheck);
    CreateInstance();
    const std::string stereo = Ports();
    ASSERT_EQ(stereo, "2-2");

    // While the plug-in is active, every route to a new layout is refused, including a plain
    // select.
    ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
    EXPECT_FALSE(CanApply(mono));
    EXPECT_FALSE(Apply(mono));
    EXPECT_FALSE(Configs()->select(plugin->clap(), 0));
    plugin->deactivate();
    EXPECT_EQ(Ports(), stereo);

    // The off-thread refusal is checked only with a host that offers thread-check. applied starts
    // true, so a pass needs Apply to really return false.
    if (threadCheck) {
      bool applied = true;
      std::thread([&] { applied = Apply(mono); }).join();
      EXPECT_FALSE(applied) << "applied off the main thread";
      EXPECT_EQ(Ports(), stereo);
    }
    // Back on the main thread and inactive, the same mono request applies.
    EXPECT_TRUE(Apply(mono));
    EXPECT_EQ(Ports(), "1-1");
    // Drops the instance so the next round creates a fresh one under the other host setting.
    plugin.reset();
  }
}

}  // namespace
}  // namespace vantorTest
