// Preset discovery: the factory with its single provider, which lists the
// presets held inside the plug-in under one plug-in-internal location.
#pragma once

#include <string>
#include <vector>

#include "trellis/clap/InstanceInfo.h"
#include "trellis/clap/abi/clap.h"

namespace trellis {

class IClapPresetProvider {
 public:
  struct Preset {
    std::string name;
    std::string loadKey;
  };

  IClapPresetProvider(const clap_preset_discovery_indexer* indexer, const clap_plugin_descriptor* pluginDescriptor,
                      MakePlugFunction makePlug);

  const clap_preset_discovery_provider* provider() const noexcept { return &mProvider; }

  // any thread the indexer uses
  bool init() noexcept;
  bool getMetadata(uint32_t locationKind, const char* location,
                   const clap_preset_discovery_metadata_receiver* receiver) noexcept;

 private:
  clap_preset_discovery_provider mProvider{};
  const clap_preset_discovery_indexer* mIndexer;
  const clap_plugin_descriptor* mPluginDescriptor;
  MakePlugFunction mMakePlug;
  std::vector<Preset> mPresets;
  bool mInitialized = false;
};

namespace entry {
const clap_preset_discovery_factory& PresetDiscoveryFactory();
}

}  // namespace trellis
