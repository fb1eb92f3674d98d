// Audio ports, their six configurations, latency, tail and render mode.
#include <cstring>
#include <string>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Both helpers query the current instance on every call, so they are only usable between
// CreateInstance and plugin.reset, and they return null when the extension is not offered.
class Ports : public VantorTest {
 protected:
  const clap_plugin_audio_ports* ports() { return plugin->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS); }
  const clap_plugin_audio_ports_config* configs() {
    return plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  }
};

TEST_F(Ports, OfferedExtensions) {
  CreateInstance();
  // Every listed id must give a non-null table; the loop streams the id into the failure message
  // so a missing extension is named.
  for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG,
                         CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_PRESET_LOAD,
                         CLAP_EXT_STATE_CONTEXT, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS, CLAP_EXT_REMOTE_CONTROLS})
    EXPECT_NE(plugin->extension<void>(id), nullptr) << id;
  // The compat id must resolve to the very same table pointer, so a host asking under either id
  // reaches one implementation.
  EXPECT_EQ(plugin->extension<void>(CLAP_EXT_PRESET_LOAD_COMPAT), plugin->extension<void>(CLAP_EXT_PRESET_LOAD));
  // An id the plug-in does not implement must give null, both for a real CLAP extension and for an
  // unknown string.
  for (const char* id : {"clap.note-ports", "clap.unknown"})
    EXPECT_EQ(plugin->extension<void>(id), nullptr) << id;
}

TEST_F(Ports, ConfigurationsDescribeTheChannelLayouts) {
  CreateInstance();
  ASSERT_NE(configs(), nullptr);
  ASSERT_EQ(configs()->count(plugin->clap()), 6u);
  // In each name the number before the dash is the main input's channel count, an optional ".n"
  // adds a second input port of n channels, and the number after the dash is the output channel
  // count; "1.2-1" therefore has two input ports and a mono main path.
  struct Expected {
    const char* name;
    uint32_t inputs, outputs, mainIn, mainOut;
  } expected[] = {{"1-1", 1, 1, 1, 1}, {"1.1-1", 2, 1, 1, 1}, {"1.2-1", 2, 1, 1, 1},
                  {"2-2", 1, 1, 2, 2}, {"2.1-2", 2, 1, 2, 2}, {"2.2-2", 2, 1, 2, 2}};
  for (uint32_t i = 0; i < 6; ++i) {
    clap_audio_ports_config c{};
    ASSERT_TRUE(configs()->get(plugin->clap(), i, &c));
    // Ids are expected to equal the index passed to get.
    EXPECT_EQ(c.id, i);
    EXPECT_STREQ(c.name, expected[i].name);
    EXPECT_EQ(c.input_port_count, expected[i].inputs);
    EXPECT_EQ(c.output_port_count, expected[i].outputs);
    EXPECT_TRUE(c.has_main_input);
    EXPECT_TRUE(c.has_main_output);
    EXPECT_EQ(c.main_input_channel_count, expected[i].mainIn);
    EXPECT_EQ(c.main_output_channel_count, expected[i].mainOut);
    // Only the main input's type is checked: stereo for two channels, mono for one.
    EXPECT_STREQ(c.main_input_port_type, expected[i].mainIn == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO);
  }
  clap_audio_ports_config c{};
  // Index 6 is one past the last configuration, and a null output pointer must be refused rather
  // than written through.
  EXPECT_FALSE(configs()->get(plugin->clap(), 6, &c));
  EXPECT_FALSE(configs()->get(plugin->clap(), 0, nullptr));
}

TEST_F(Ports, DefaultConfigurationFollowsTrackInfo) {
  struct Case {
    const char* name;
    bool offered;
    bool succeeds;
    int32_t channels;
    const char* firstInputName;
    uint32_t firstInputChannels;
  } cases[] = {
      {"no track info", false, true, 2, "Input", 2},
      {"stereo track", true, true, 2, "Input", 2},
      {"mono track", true, true, 1, "Input", 1},
      {"5.1 track falls back to stereo", true, true, 6, "Input", 2},
      {"unreadable track", true, false, 1, "Input", 2},
  };
  // Each case builds a fresh instance because the track info is read while the instance is
  // created; only a successful mono answer gives a one-channel input, while 6 channels, a failed
  // query or no extension all fall back to 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.setExtensionPresent(CLAP_EXT_TRACK_INFO, c.offered);
    host.trackInfo.succeeds = c.succeeds;
    host.trackInfo.audioChannelCount = c.channels;
    CreateInstance();
    ASSERT_EQ(ports()->count(plugin->clap(), true), 1u);
    clap_audio_port_info info{};
    ASSERT_TRUE(ports()->get(plugin->clap(), 0, true, &info));
    EXPECT_STREQ(info.name, c.firstInputName);
    EXPECT_EQ(info.channel_count, c.firstInputChannels);
    EXPECT_EQ(info.flags, 15u);
    EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
    // The next case needs a new instance for the changed host settings to take effect.
    plugin.reset();
  }
}

TEST_F(Ports, SidechainConfigurationNamesItsPorts) {
  CreateInstance();
  // Configuration 5 is "2.2-2": selecting it adds a second input port and renames the first from
  // "Input" to "Main".
  ASSERT_TRUE(configs()->select(plugin->clap(), 5));
  ASSERT_EQ(ports()->count(plugin->clap(), true), 2u);
  clap_audio_port_info info{};
  ASSERT_TRUE(ports()->get(plugin->clap(), 1, true, &info));
  EXPECT_STREQ(info.name, "Aux");
  EXPECT_EQ(info.flags, 14u);
  EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
  ASSERT_TRUE(ports()->get(plugin->clap(), 0, true, &info));
  EXPECT_STREQ(info.name, "Main");
  ASSERT_TRUE(ports()->get(plugin->clap(), 0, false, &info));
  EXPECT_STREQ(info.name, "Output");
  EXPECT_FALSE(ports()->get(plugin->clap(), 2, true, &info));
  EXPECT_FALSE(ports()->get(plugin->clap(), 0, true, nullptr));

  // A rejected selection must leave the earlier configuration active, so the port count is still
  // 2.
  EXPECT_FALSE(configs()->select(plugin->clap(), 6));
  EXPECT_EQ(ports()->count(plugin->clap(), true), 2u) << "unchanged";
}

TEST_F(Ports, TrackInfoWithoutGetIsReportedAsMisbehaviour) {
  // The extension stays present with a null get, so the plug-in must detect the gap and log it
  // instead of calling through null.
  host.trackInfoTable.get = nullptr;
  CreateInstance();
  EXPECT_TRUE(host.calls().contains("log: host-misbehaving clap_host_track_info is partially implemented"));
}

TEST_F(Ports, RenderModeAndTail) {
  CreateInstance();
  const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
  ASSERT_NE(render, nullptr);
  EXPECT_FALSE(render->has_hard_realtime_requirement(plugin->clap()));
  EXPECT_TRUE(render->set(plugin->clap(), CLAP_RENDER_OFFLINE));
  EXPECT_TRUE(render->set(plugin->clap(), CLAP_RENDER_REALTIME));
  // 7 is neither render mode, so set fails and the plug-in logs the host as misbehaving.
  EXPECT_FALSE(render->set(plugin->clap(), 7));
  EXPECT_TRUE(host.calls().contains(
      "log: host-misbehaving host called clap_plugin_render.set_mode with an unknown mode : 7"));
  const auto* tail = plugin->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
  EXPECT_EQ(tail->get(plugin->clap()), 0u);
}

}  // namespace
}  // namespace vantorTest
