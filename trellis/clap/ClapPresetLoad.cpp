// clap.preset-load/2: loads a factory preset by the key preset discovery gave
// it, or a preset file of the plug-in's own format by its path.
#include <cstdlib>
#include <cstring>
#include <string>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Canonical decimal keys only: "0", or a non-zero digit followed by digits,
// fitting a 32-bit int. "07", "-1" and "1e2" are not keys.
bool ParseLoadKey(const char* key, int& value) {
  if (!key || !*key) return false;
  const size_t len = std::strlen(key);
  if (len > 10) return false;
  if (key[0] == '0' && len > 1) return false;
  long long v = 0;
  for (size_t i = 0; i < len; ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    v = v * 10 + (key[i] - '0');
  }
  if (v > 2147483647LL) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

bool IClapPlugin::presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey) noexcept {
  const clap_host_preset_load* presetHost = hostPresetLoad();
  const bool hostComplete = presetHost && presetHost->on_error && presetHost->loaded;
  const auto reportLoaded = [&] {
    // Under a separate user interface the host learns the values from it.
    if (IEditorHostLink* link = GetEditorHostLink()) link->AllParamsChanged();
    RequestParamsRescan();
    if (hostComplete)
      presetHost->loaded(host(), locationKind, location, loadKey);
    else if (presetHost)
      hostMisbehaving("clap_host_preset_load is partially implemented");
  };
  const auto reportError = [&](const char* message) {
    if (hostComplete)
      presetHost->on_error(host(), locationKind, location, loadKey, 0, message);
    else if (presetHost)
      hostMisbehaving("clap_host_preset_load is partially implemented");
  };

  if (locationKind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
    // One preset per file, so the key says nothing; the whole file is checked
    // before any value changes.
    const FilePresetFormat* format = GetFilePresetFormat();
    std::string name;
    IByteChunk chunk;
    bool loaded = false;
    try {
      loaded = format && format->read && location && *location && format->read(location, name, chunk) &&
               chunk.Size() == NParams() * 8 && UnserializeParams(chunk, 0) == chunk.Size();
    } catch (...) {
      loaded = false;
    }
    if (!loaded) {
      reportError("Unreadable preset file");
      return false;
    }
    OnRestoreState();
    OnFilePresetLoaded(location, name.c_str());
    reportLoaded();
    return true;
  }

  int index = -1;
  const bool valid = locationKind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && location == nullptr &&
                     ParseLoadKey(loadKey, index) && index < NPresets() && IsPresetInitialized(index);
  if (valid && RestorePreset(index)) {
    reportLoaded();
    return true;
  }
  reportError("Unknown factory preset");
  return false;
}

}  // namespace trellis
