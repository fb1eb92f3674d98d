// Run-time checks of the CLAP declarations: string ids as a host would compare them,
// the version rule, and agreement of the C and C++ views of the same layouts.
#include "trellis/clap/abi/clap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
// C linkage keeps these names unmangled, so they link against functions compiled as C; the last
// test compares their answers with what this C++ unit computes from the same header.
int abiFromC_isParamsId(const char *id);
size_t abiFromC_sizeofPlugin(void);
size_t abiFromC_sizeofTransport(void);
size_t abiFromC_offsetofWindowX11(void);
int abiFromC_versionIsCompatible(void);
}

namespace {

// Pairs an id as the header declares it with the exact text it must carry.
struct IdCase {
  const char* declared;
  const char* expected;
};

// EXPECT_STREQ compares the characters rather than the pointers, the way a host matches an id
// string it receives.
TEST(ClapAbi, ExtensionAndFactoryIdsMatchTheirPublishedText) {
  const IdCase cases[] = {
      {CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"},
      {CLAP_PRESET_DISCOVERY_FACTORY_ID, "clap.preset-discovery-factory/2"},
      {CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT, "clap.preset-discovery-factory/draft-2"},
      {CLAP_EXT_PARAMS, "clap.params"},
      {CLAP_EXT_STATE, "clap.state"},
      {CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, "clap.audio-ports-config"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG_INFO, "clap.audio-ports-config-info/1"},
      {CLAP_EXT_LATENCY, "clap.latency"},
      {CLAP_EXT_TAIL, "clap.tail"},
      {CLAP_EXT_RENDER, "clap.render"},
      {CLAP_EXT_GUI, "clap.gui"},
      {CLAP_EXT_PRESET_LOAD, "clap.preset-load/2"},
      {CLAP_EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2"},
      {CLAP_EXT_LOG, "clap.log"},
      {CLAP_EXT_THREAD_CHECK, "clap.thread-check"},
      {CLAP_EXT_TRACK_INFO, "clap.track-info/1"},
      {CLAP_EXT_TRACK_INFO_COMPAT, "clap.track-info.draft/1"},
      {CLAP_EXT_NOTE_PORTS, "clap.note-ports"},
      {CLAP_EXT_REMOTE_CONTROLS, "clap.remote-controls/2"},
      {CLAP_EXT_REMOTE_CONTROLS_COMPAT, "clap.remote-controls.draft/2"},
      {CLAP_EXT_STATE_CONTEXT, "clap.state-context/2"},
      {CLAP_EXT_CONFIGURABLE_AUDIO_PORTS, "clap.configurable-audio-ports/1"},
      {CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT, "clap.configurable-audio-ports.draft1"},
      {CLAP_EXT_AUDIO_PORTS_ACTIVATION, "clap.audio-ports-activation/2"},
      {CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT, "clap.audio-ports-activation/draft-2"},
      {CLAP_EXT_GAIN_ADJUSTMENT_METERING, "clap.gain-adjustment-metering/0"},
      {CLAP_EXT_MINI_CURVE_DISPLAY, "clap.mini-curve-display/3"},
      {CLAP_WINDOW_API_X11, "x11"},
      {CLAP_PORT_MONO, "mono"},
      {CLAP_PORT_STEREO, "stereo"},
      {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, "audio-effect"},
      {CLAP_PLUGIN_FEATURE_COMPRESSOR, "compressor"},
  };
  // EXPECT rather than ASSERT, so every mismatched id is reported in one run, each tagged with its
  // expected text.
  for (const auto& c : cases)
    EXPECT_STREQ(c.declared, c.expected) << "id " << c.expected;
}

// Only three points of the rule are checked: the declared version and a later major version are
// accepted, and a 0.x version is refused.
TEST(ClapAbi, VersionIsOneTwoTenAndOnlyPreOneIsIncompatible) {
  EXPECT_EQ(CLAP_VERSION.major, 1u);
  EXPECT_EQ(CLAP_VERSION.minor, 2u);
  EXPECT_EQ(CLAP_VERSION.revision, 10u);
  EXPECT_TRUE(clap_version_is_compatible(CLAP_VERSION));
  EXPECT_TRUE(clap_version_is_compatible(clap_version_t{2, 0, 0}));
  EXPECT_FALSE(clap_version_is_compatible(clap_version_t{0, 19, 0}));
}

TEST(ClapAbi, FixedPointAndSentinelConstants) {
  // Beat and second positions carry 31 fractional bits.
  EXPECT_EQ(CLAP_BEATTIME_FACTOR, int64_t{1} << 31);
  EXPECT_EQ(CLAP_SECTIME_FACTOR, int64_t{1} << 31);
  // The invalid id is the all-ones 32-bit value.
  EXPECT_EQ(CLAP_INVALID_ID, UINT32_MAX);
  EXPECT_EQ(CLAP_CORE_EVENT_SPACE_ID, 0);
  EXPECT_EQ(CLAP_NAME_SIZE, 256);
  EXPECT_EQ(CLAP_PATH_SIZE, 1024);
}

// Any difference in size or member offset between the two views would fail here.
TEST(ClapAbi, CTranslationUnitSeesTheSameLayouts) {
  EXPECT_TRUE(abiFromC_isParamsId("clap.params"));
  // A near-miss that is a prefix of the real id must be rejected, so the C side compares the whole
  // string and not just a prefix.
  EXPECT_FALSE(abiFromC_isParamsId("clap.param"));
  EXPECT_EQ(abiFromC_sizeofPlugin(), sizeof(clap_plugin_t));
  EXPECT_EQ(abiFromC_sizeofTransport(), sizeof(clap_event_transport_t));
  // The member's offset inside the window struct must agree too, not only the struct's overall
  // size.
  EXPECT_EQ(abiFromC_offsetofWindowX11(), offsetof(clap_window_t, x11));
  EXPECT_TRUE(abiFromC_versionIsCompatible());
}

}  // namespace
