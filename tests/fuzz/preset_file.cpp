// A preset file handed over by path: loaded through the instance's
// clap.preset-load, and described by the preset-discovery provider's
// get_metadata. The input is the whole file. Both must accept exactly the
// files the user preset format accepts; a refused load changes nothing.
#include <cstdlib>
#include <memory>
#include <string>

#include "host/PresetDiscovery.h"
#include "plugin/presets/UserPresetFile.h"
#include "tests/fuzz/FuzzInstance.h"
#include "trellis/clap/abi/clap.h"

extern "C" const clap_plugin_entry clap_entry;

namespace {

// The module entry initialised as a host would, and the provider a host's
// indexer creates from its preset-discovery factory.
struct Provider {
  clapHost::PresetIndexer indexer;
  const clap_preset_discovery_provider* provider = nullptr;

  Provider() {
    // The user folder lives in the scratch folder, so a run never sees the
    // presets of whoever runs it.
    ::setenv("XDG_DATA_HOME", (fuzz::ScratchFolder() / "data").c_str(), 1);
    FUZZ_CHECK(clap_entry.init("/nonexistent/Vantor.clap"), "the module entry did not initialise");
    const auto* factory =
        static_cast<const clap_preset_discovery_factory*>(clap_entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    FUZZ_CHECK(factory != nullptr, "no preset-discovery factory");
    const auto* desc = factory->get_descriptor(factory, 0);
    provider = factory->create(factory, indexer.clap(), desc->id);
    FUZZ_CHECK(provider && provider->init(provider), "the preset provider did not initialise");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Provider discovery;
  static fuzz::FuzzInstance instance;
  static const std::string path = (fuzz::ScratchFolder() / "fuzzed.vantorpreset").string();
  instance.restoreDefaults();

  const std::span<const uint8_t> bytes(data, size);
  fuzz::WriteFile(path, bytes);
  const auto decoded = quillmere::presets::DecodeUserPreset(bytes);

  // get_metadata: one preset named as the file says, or an error and false.
  clapHost::MetadataCollector collector;
  const bool described = discovery.provider->get_metadata(discovery.provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                           path.c_str(), collector.clap());
  FUZZ_CHECK(described == decoded.has_value(), described ? "get_metadata described a damaged preset file"
                                                         : "get_metadata refused a valid preset file");
  if (described) {
    FUZZ_CHECK(collector.presets.size() == 1 && collector.presets[0].name == decoded->name &&
                   !collector.presets[0].loadKey,
               "get_metadata must declare the file's one preset under its stored name");
  } else {
    FUZZ_CHECK(collector.presets.empty(), "a refused file declared a preset");
  }

  // clap.preset-load from the file.
  const auto* presetLoad = instance.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  const fuzz::InstanceSnapshot before = instance.snapshot();
  const bool loaded =
      presetLoad->from_location(instance.clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr);
  FUZZ_CHECK(loaded == decoded.has_value(),
             loaded ? "a damaged preset file was loaded" : "a valid preset file was refused");
  if (!loaded) {
    FUZZ_CHECK(instance.snapshot() == before, "a refused preset file changed the instance");
    return 0;
  }
  instance.checkValuesInRange("a loaded preset");
  for (int i = 0; i < 12; ++i) {
    const trellis::IParam* p = instance.plugin().GetParam(i);
    FUZZ_CHECK(p->Value() == p->Constrain(decoded->values[static_cast<size_t>(i)]),
               std::string("a loaded preset set ") + p->GetName() + " to another value");
  }
  const fuzz::InstanceSnapshot after = instance.snapshot();
  FUZZ_CHECK(after.presetText == decoded->name && after.presetPath == path,
             "the preset bar must name the loaded file's preset, unmodified");
  return 0;
}
