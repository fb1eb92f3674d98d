// Factory presets through preset discovery and clap.preset-load/2.
#include "host/PresetDiscovery.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// The factory exposes exactly one provider, whose descriptor id equals the plug-in id; index 1 is
// past the end.
TEST(PresetDiscovery, ProviderListsTheNinetyFivePresets) {
  auto module = LoadVantor();
  ASSERT_TRUE(module);
  const clap_preset_discovery_factory* factory = module->presetDiscoveryFactory();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->count(factory), 1u);
  const auto* desc = factory->get_descriptor(factory, 0);
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->id, kPluginId);
  EXPECT_STREQ(desc->name, "Vantor Factory Presets");
  EXPECT_STREQ(desc->vendor, "Quillmere Audio");
  EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);

  clapHost::PresetIndexer indexer;
  // create matches the provider id exactly and case-sensitively, and a null indexer is refused
  // even with the right id.
  EXPECT_EQ(factory->create(factory, indexer.clap(), "COM.QUILLMEREAUDIO.VANTOR"), nullptr);
  EXPECT_EQ(factory->create(factory, indexer.clap(), "com.example.other"), nullptr);
  EXPECT_EQ(factory->create(factory, nullptr, kPluginId), nullptr);

  std::string error;
  // create runs the provider's init, which declares its locations to the indexer; on failure the
  // error string says why.
  auto provider = clapHost::PresetProvider::create(module, indexer, kPluginId, &error);
  ASSERT_TRUE(provider) << error;
  ASSERT_GE(indexer.locations.size(), 1u);  // the user preset folder follows (UserPresetsTest)
  EXPECT_EQ(indexer.locations[0].name, "Factory Presets");
  EXPECT_EQ(indexer.locations[0].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
  EXPECT_EQ(indexer.locations[0].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
  // Factory presets live inside the plug-in (LOCATION_PLUGIN kind), so the declared location
  // carries no path.
  EXPECT_FALSE(indexer.locations[0].location);

  clapHost::MetadataCollector collector;
  // The plug-in location is read with a null path; load keys are the preset's slot index in
  // decimal, "0" to "94".
  ASSERT_TRUE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, collector));
  ASSERT_EQ(collector.presets.size(), 95u);
  EXPECT_EQ(collector.presets[0].name, "Empty");
  EXPECT_EQ(collector.presets[0].loadKey, "0");
  // Names with commas, apostrophes and quotes must come back unchanged.
  EXPECT_EQ(collector.presets[1].name, "Sex, Drums, Rock'n'Roll");
  EXPECT_EQ(collector.presets[5].name, "\"Edgy\" NME, 5 stars");
  EXPECT_EQ(collector.presets[48].name, "HiRes Power Bass 1");
  EXPECT_EQ(collector.presets[94].loadKey, "94");
  for (const auto& preset : collector.presets) {
    ASSERT_EQ(preset.pluginIds.size(), 1u);
    EXPECT_EQ(preset.pluginIds[0], (std::pair<std::string, std::string>{"clap", kPluginId}));
    // value_or(0) makes a preset without flags fail instead of being skipped.
    EXPECT_EQ(preset.flags.value_or(0), uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
  }

  clapHost::MetadataCollector other;
  // Only the plug-in kind with a null location is answered; a file kind or any path gives false.
  EXPECT_FALSE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, other));
  EXPECT_FALSE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/some/file", other));
}

TEST(PresetDiscovery, AnIndexerThatRefusesTheLocationFailsInit) {
  auto module = LoadVantor();
  clapHost::PresetIndexer indexer;
  // When the indexer rejects the declared location, init fails and create returns null.
  indexer.acceptDeclarations = false;
  EXPECT_FALSE(clapHost::PresetProvider::create(module, indexer, kPluginId));
}

class PresetLoad : public VantorTest {
 protected:
  // Calls from_location through CLAP_EXT_PRESET_LOAD and passes the plug-in's answer through.
  bool Load(uint32_t kind, const char* location, const char* key) {
    const auto* ext = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    return ext->from_location(plugin->clap(), kind, location, key);
  }
};

TEST_F(PresetLoad, CanonicalKeysOfFilledSlotsLoad) {
  CreateInstance();
  ASSERT_TRUE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "7"));
  // The host is told of the load with kind 1 and a null location, then asked to rescan values so
  // its parameter display follows the preset.
  EXPECT_TRUE(host.calls().contains("preset-load.loaded 1 (null) 7"));
  EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
  // Preset 7, "Slap Power Bass": Threshold -8.8 dB, ratio 20:1, Release 105.73 ms.
  EXPECT_EQ(plugin->valueToText(kThreshold, *plugin->paramValue(kThreshold)).value_or(""), "-8.8 dB");
  // Ratio is stored as an index: 3 selects 20:1 in the table {4, 8, 12, 20, 20}.
  EXPECT_EQ(plugin->paramValue(kRatio).value_or(-1), 3.0);
  // The display rounds to whole milliseconds: 105.73 ms shows as "106 mS".
  EXPECT_EQ(plugin->valueToText(kRelease, *plugin->paramValue(kRelease)).value_or(""), "106 mS");
}

TEST_F(PresetLoad, EveryOtherKeyIsRefusedAndChangesNothing) {
  CreateInstance();
  const auto before = plugin->saveState();
  // Only canonical decimal indexes of filled slots load: leading zeros, 95 and above, signs,
  // spaces, exponents and padding are refused; 4294967303 is 2^32 + 7 and would become 7 if it
  // wrapped in 32 bits.
  for (const char* key : {"07", "95", "99", "abc", "-1", "", "7 ", "1e1", "0000000000000000000000000000000000000007",
                          "4294967303"}) {
    SCOPED_TRACE(key);
    host.calls().clear();
    EXPECT_FALSE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key));
    // Each refused key must produce exactly one on_error, echoing the key and the message "Unknown
    // factory preset".
    EXPECT_EQ(host.calls().count(std::string("preset-load.on_error 1 (null) ") + key + " 0 Unknown factory preset"), 1u);
  }
  EXPECT_FALSE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/presets/x", "7"));
  EXPECT_FALSE(Load(CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, "7"));
  EXPECT_FALSE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
  // None of the refused loads may have touched the state, compared byte for byte.
  EXPECT_EQ(plugin->saveState(), before);
}

TEST_F(PresetLoad, HostsWithoutACompletePresetLoadExtension) {
  // Without the host's loaded callback, the load still succeeds and the partial table is logged.
  host.presetLoadTable.loaded = nullptr;
  CreateInstance();
  EXPECT_TRUE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "3"));
  EXPECT_TRUE(host.calls().contains("log: host-misbehaving clap_host_preset_load is partially implemented"));
  plugin.reset();

  // With the host side absent under both ids there is nothing partial to report, so no
  // misbehaviour log is expected.
  host.setExtensionPresent(CLAP_EXT_PRESET_LOAD, false);
  host.setExtensionPresent(CLAP_EXT_PRESET_LOAD_COMPAT, false);
  host.calls().clear();
  CreateInstance();
  EXPECT_FALSE(Load(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "abc"));
  EXPECT_FALSE(host.calls().contains("log: host-misbehaving clap_host_preset_load is partially implemented"));
}

}  // namespace
}  // namespace vantorTest
