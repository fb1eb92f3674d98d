// The factory presets as preset discovery lists them: provider, indexer, metadata.
#pragma once

#include "host/Module.h"

#include <memory>
#include <string>
#include <vector>

namespace quillmere::render {

struct PresetEntry {
  std::string loadKey;
  std::string name;
};

// Every preset of every location the module's first provider declares. Throws RenderError.
std::vector<PresetEntry> discoverPresets(const std::shared_ptr<clapHost::Module>& module);

// The preset whose name is exactly `nameOrKey`, else the one with that load key.
// Throws RenderError naming the text when neither exists.
const PresetEntry& findPreset(const std::vector<PresetEntry>& presets, const std::string& nameOrKey);

}  // namespace quillmere::render
