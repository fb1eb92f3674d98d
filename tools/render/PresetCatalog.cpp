// Preset discovery as a DAW's browser runs it, reduced to names and load keys.
#include "tools/render/PresetCatalog.h"

#include "host/PresetDiscovery.h"
#include "tools/render/RenderError.h"

namespace quillmere::render {

std::vector<PresetEntry> discoverPresets(const std::shared_ptr<clapHost::Module>& module) {
  clapHost::PresetIndexer indexer;
  std::string error;
  auto provider = clapHost::PresetProvider::create(module, indexer, "", &error);
  if (!provider) throw RenderError("the plug-in offers no factory presets (" + error + ")");
  clapHost::MetadataCollector collector;
  if (!provider->collectAll(collector)) throw RenderError("the plug-in's preset list could not be read");

  std::vector<PresetEntry> presets;
  for (const auto& preset : collector.presets) {
    if (!preset.loadKey) continue;  // file presets have no key; this plug-in has none
    presets.push_back({*preset.loadKey, preset.name.value_or(*preset.loadKey)});
  }
  return presets;
}

const PresetEntry& findPreset(const std::vector<PresetEntry>& presets, const std::string& nameOrKey) {
  // Names first: a preset could be called "12", and the name is what the user sees.
  for (const auto& preset : presets)
    if (preset.name == nameOrKey) return preset;
  for (const auto& preset : presets)
    if (preset.loadKey == nameOrKey) return preset;
  throw RenderError("unknown preset '" + nameOrKey + "' (see --list-presets)");
}

}  // namespace quillmere::render
