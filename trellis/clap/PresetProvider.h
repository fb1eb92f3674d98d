// Preset discovery: the factory with its single provider, which lists the
// presets held inside the plug-in under one plug-in-internal location and,
// when the plug-in keeps presets in files, declares their folder as a second
// location of kind file with the plug-in's file type (making the folder when
// it is missing, leaving the location out when it cannot be made).
#pragma once

#include <string>
#include <vector>

#include "trellis/clap/FilePresetFormat.h"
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
  bool getFileMetadata(const char* path, const clap_preset_discovery_metadata_receiver* receiver) const noexcept;

  clap_preset_discovery_provider mProvider{};
  const clap_preset_discovery_indexer* mIndexer;
  const clap_plugin_descriptor* mPluginDescriptor;
  MakePlugFunction mMakePlug;
  std::vector<Preset> mPresets;
  // The plug-in's preset files, when it has them and their folder exists.
  FilePresetFormat mFileFormat;
  std::string mFileFolder;
  bool mInitialized = false;
};

namespace entry {
const clap_preset_discovery_factory& PresetDiscoveryFactory();
}

}  // namespace trellis
