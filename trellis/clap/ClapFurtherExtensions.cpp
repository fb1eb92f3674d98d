// The extensions handed out beyond the base set: port activation, the
// host's gain-reduction meter and the mini curves.
#include <cstring>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

IClapPlugin* IClapPlugin::From(const clap_plugin* plugin) noexcept {
  if (!plugin || !plugin->plugin_data) return nullptr;
  return static_cast<IClapPlugin*>(static_cast<ClapPluginBase*>(plugin->plugin_data));
}

const void* IClapPlugin::furtherExtension(const char* id) noexcept {
  if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION) || !std::strcmp(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT))
    return implementsAudioPortsActivation() ? &sAudioPortsActivation : nullptr;
  if (!std::strcmp(id, CLAP_EXT_GAIN_ADJUSTMENT_METERING))
    return ReportsGainAdjustment() ? &sGainAdjustmentMetering : nullptr;
  if (!std::strcmp(id, CLAP_EXT_MINI_CURVE_DISPLAY)) return MiniCurveCount() > 0 ? &sMiniCurveDisplay : nullptr;
  return nullptr;
}

}  // namespace trellis
