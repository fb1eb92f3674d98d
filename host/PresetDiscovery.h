// Preset discovery from the host side: an indexer that records what a provider declares,
// a metadata receiver that collects presets, and a provider created through the module's
// preset-discovery factory (init on creation, destroy with the object).
#pragma once

#include "host/CallLog.h"
#include "host/Module.h"
#include "trellis/clap/abi/clap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace clapHost {

struct DeclaredFiletype {
  std::string name, description, fileExtension;
};

struct DeclaredLocation {
  uint32_t flags = 0;
  std::string name;
  uint32_t kind = 0;
  std::optional<std::string> location;  // empty for a location inside the plug-in
};

struct DeclaredSoundpack {
  uint32_t flags = 0;
  std::string id, name, description, homepageUrl, vendor, imagePath;
  clap_timestamp releaseTimestamp = CLAP_TIMESTAMP_UNKNOWN;
};

class PresetIndexer {
public:
  PresetIndexer();
  PresetIndexer(const PresetIndexer&) = delete;
  PresetIndexer& operator=(const PresetIndexer&) = delete;

  const clap_preset_discovery_indexer_t* clap() const { return &indexer_; }

  // What the declare_* calls return.
  bool acceptDeclarations = true;

  std::vector<DeclaredFiletype> filetypes;
  std::vector<DeclaredLocation> locations;
  std::vector<DeclaredSoundpack> soundpacks;
  // Ids the provider asked for through get_extension (the indexer offers none).
  std::vector<std::string> extensionRequests;

private:
  clap_preset_discovery_indexer_t indexer_{};
};

struct DiscoveredPreset {
  std::optional<std::string> name;     // null name: the file's name is the preset's
  std::optional<std::string> loadKey;
  std::vector<std::pair<std::string, std::string>> pluginIds;  // (abi, id)
  std::string soundpackId;
  std::optional<uint32_t> flags;       // unset: the location's flags apply
  std::vector<std::string> creators;
  std::string description;
  clap_timestamp creationTime = CLAP_TIMESTAMP_UNKNOWN;
  clap_timestamp modificationTime = CLAP_TIMESTAMP_UNKNOWN;
  std::vector<std::string> features;
  std::map<std::string, std::string> extraInfo;
};

class MetadataCollector {
public:
  MetadataCollector();
  MetadataCollector(const MetadataCollector&) = delete;
  MetadataCollector& operator=(const MetadataCollector&) = delete;

  const clap_preset_discovery_metadata_receiver_t* clap() const { return &receiver_; }

  // begin_preset returns false once this many presets were begun (the provider must stop).
  std::optional<std::size_t> stopAfter;

  std::vector<DiscoveredPreset> presets;
  std::vector<std::pair<int32_t, std::string>> errors;  // (os error, message)
  // Metadata calls that came before any begin_preset (a provider fault).
  std::size_t callsOutsidePreset = 0;

private:
  DiscoveredPreset* current();

  clap_preset_discovery_metadata_receiver_t receiver_{};
};

class PresetProvider {
public:
  // Null (with `error` filled) without a factory, for an unknown id, or when create or
  // init fails. An empty id picks the factory's first provider. The indexer must outlive
  // the provider.
  static std::unique_ptr<PresetProvider> create(std::shared_ptr<Module> module, PresetIndexer& indexer,
                                                const std::string& providerId = "",
                                                std::string* error = nullptr);
  ~PresetProvider();
  PresetProvider(const PresetProvider&) = delete;
  PresetProvider& operator=(const PresetProvider&) = delete;

  const clap_preset_discovery_provider_t* clap() const { return provider_; }

  bool getMetadata(uint32_t locationKind, const char* location, MetadataCollector& collector) const;
  // get_metadata for every location the indexer recorded; false if any call failed.
  bool collectAll(MetadataCollector& collector) const;

private:
  PresetProvider(std::shared_ptr<Module> module, PresetIndexer& indexer,
                 const clap_preset_discovery_provider_t* provider);

  std::shared_ptr<Module> module_;
  PresetIndexer& indexer_;
  const clap_preset_discovery_provider_t* provider_;
};

}  // namespace clapHost
