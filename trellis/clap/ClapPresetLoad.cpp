// clap.preset-load/2: loads a factory preset by the key preset discovery gave it.
#include <cstdlib>
#include <cstring>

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

  int index = -1;
  const bool valid = locationKind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && location == nullptr &&
                     ParseLoadKey(loadKey, index) && index < NPresets() && IsPresetInitialized(index);
  if (valid && RestorePreset(index)) {
    RequestParamsRescan();
    if (hostComplete)
      presetHost->loaded(host(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, loadKey);
    else if (presetHost)
      hostMisbehaving("clap_host_preset_load is partially implemented");
    return true;
  }
  if (hostComplete)
    presetHost->on_error(host(), locationKind, location, loadKey, 0, "Unknown factory preset");
  else if (presetHost)
    hostMisbehaving("clap_host_preset_load is partially implemented");
  return false;
}

}  // namespace trellis
