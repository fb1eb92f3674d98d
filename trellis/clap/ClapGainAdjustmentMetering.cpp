// clap.gain-adjustment-metering/0 (draft): the gain change the last processed
// sample received, for the host's own gain-reduction meter. The audio thread
// publishes it per block into a relaxed atomic; outside processing it is 0.
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

const clap_plugin_gain_adjustment_metering IClapPlugin::sGainAdjustmentMetering = {
    [](const clap_plugin* plugin) noexcept -> double {
      const IClapPlugin* self = From(plugin);
      return self ? self->gainAdjustmentGet() : 0.0;
    },
};

double IClapPlugin::gainAdjustmentGet() const noexcept {
  return isProcessing() ? mGainAdjustmentDb.load(std::memory_order_relaxed) : 0.0;
}

}  // namespace trellis
