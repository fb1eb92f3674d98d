// The presets as preset discovery lists them: the factory presets inside the
// plug-in, then the user preset files of its file location, crawled as a
// DAW's browser crawls them.
#pragma once

#include "host/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::render {

struct PresetEntry {
  std::string loadKey;  // factory presets only
  std::string name;
  std::string path;     // user presets only: the file
  bool readable = true; // false: a damaged user preset file, listed but never loaded
  bool isFile() const { return !path.empty(); }
};

// Factory presets in slot order, then user presets by name. Throws RenderError.
std::vector<PresetEntry> discoverPresets(const std::shared_ptr<clapHost::Module>& module);

// The readable preset whose name is exactly `text`, else the factory preset
// with that load key, else, for a text naming a .vantorpreset file, that file.
// Throws RenderError naming the text when none fits.
PresetEntry findPreset(const std::vector<PresetEntry>& presets, const std::string& text);

}  // namespace quillmere::render
