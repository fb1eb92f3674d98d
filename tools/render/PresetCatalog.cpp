// Preset discovery as a DAW's browser runs it, reduced to names, load keys and files.
#include "tools/render/PresetCatalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/PresetDiscovery.h"
#include "plugin/presets/UserPresetFolder.h"
#include "tools/render/RenderError.h"

namespace quillmere::render {

namespace fs = std::filesystem;

namespace {

// Every file with the declared extension in a file location, one metadata
// call each, as hosts do; files the plug-in refuses are kept as unreadable.
std::vector<PresetEntry> crawlFileLocation(const clapHost::PresetProvider& provider, const std::string& folder,
                                           const std::vector<std::string>& extensions) {
  // Each file found becomes one entry, readable or not, so a damaged preset still shows up in the
  // listing.
  std::vector<PresetEntry> found;
  std::error_code ec;
  // The error_code overloads make a missing or unreadable folder give an empty list instead of
  // throwing. The loop stops at the first iteration error and keeps the entries found before it.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string ext = path.extension().string();
    // Declared extensions carry no dot, so each is compared as "." + e. The comparison is exact,
    // so a file whose extension differs only in letter case is skipped.
    if (std::none_of(extensions.begin(), extensions.end(), [&](const std::string& e) { return ext == "." + e; }))
      continue;
    clapHost::MetadataCollector collector;
    PresetEntry entry;
    entry.path = path.string();
    // A file counts as readable only when the metadata call succeeds and reports exactly one
    // preset. A file reported as holding two presets is marked unreadable as well. When that one
    // preset has no name, the file stem stands in.
    if (provider.getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), collector) &&
        collector.presets.size() == 1) {
      entry.name = collector.presets[0].name.value_or(path.stem().string());
    } else {
      // An unreadable file still gets a cleaned name from its stem so it can be listed. findPreset
      // never returns it by name, because that search requires readable.
      entry.name = presets::CleanPresetName(path.stem().string());
      entry.readable = false;
    }
    found.push_back(std::move(entry));
  }
  // Equal names are ordered by path, so two files naming the same preset always list in the same
  // order.
  std::sort(found.begin(), found.end(), [](const PresetEntry& a, const PresetEntry& b) {
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
  return found;
}

}  // namespace

std::vector<PresetEntry> discoverPresets(const std::shared_ptr<clapHost::Module>& module) {
  clapHost::PresetIndexer indexer;
  std::string error;
  // On success, the provider's declared filetypes and locations are left in indexer, which is read
  // below. On failure, error carries the reason into the message.
  auto provider = clapHost::PresetProvider::create(module, indexer, "", &error);
  if (!provider) throw RenderError("the plug-in offers no presets (" + error + ")");

  std::vector<std::string> extensions;
  for (const auto& filetype : indexer.filetypes) extensions.push_back(filetype.fileExtension);
  std::vector<PresetEntry> presets;
  // Two passes over the locations put every factory preset before any user file, whatever order
  // the plug-in declared its locations in.
  for (const auto& location : indexer.locations) {
    if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
      clapHost::MetadataCollector collector;
      // The plug-in's own location is queried with a null location. A failure here aborts the
      // whole listing, while a failing file only marks that one file unreadable.
      if (!provider->getMetadata(location.kind, nullptr, collector))
        throw RenderError("the plug-in's preset list could not be read");
      // A preset without a load key cannot be loaded by key, so it is dropped. The key doubles as
      // the name when the plug-in gives none.
      for (const auto& preset : collector.presets)
        if (preset.loadKey) presets.push_back({*preset.loadKey, preset.name.value_or(*preset.loadKey), {}, true});
    }
  }
  for (const auto& location : indexer.locations) {
    // A file location that comes without a path is skipped.
    if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location.location) {
      auto files = crawlFileLocation(*provider, *location.location, extensions);
      presets.insert(presets.end(), files.begin(), files.end());
    }
  }
  return presets;
}

PresetEntry findPreset(const std::vector<PresetEntry>& presets, const std::string& text) {
  // Names first: a preset could be called "12", and the name is what the user sees.
  for (const auto& preset : presets)
    if (preset.readable && preset.name == text) return preset;
  // User files are excluded here, so an empty text cannot match a user preset's empty load key.
  for (const auto& preset : presets)
    if (!preset.isFile() && preset.loadKey == text) return preset;
  // Only a text ending in the user preset extension is tried as a path. The file is read directly,
  // so it need not lie in the crawled folder or appear in the list.
  if (presets::HasUserPresetExtension(text)) {
    const auto preset = presets::ReadUserPresetFile(text);
    if (!preset) throw RenderError("'" + text + "' is not a readable Vantor preset file");
    // The entry gets an empty load key and the text as its path, so isFile() holds for it.
    return {{}, preset->name, text, true};
  }
  throw RenderError("unknown preset '" + text + "' (see --list-presets)");
}

}  // namespace quillmere::render
