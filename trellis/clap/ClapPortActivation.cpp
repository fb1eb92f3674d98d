// clap.audio-ports-activation/2: a host may switch the sidechain input off,
// for example while nothing is routed to it. The plug-in then behaves as if
// no sidechain channels were connected and never reads that port's buffers,
// which the host may leave null. Other ports always stay active.
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

const clap_plugin_audio_ports_activation IClapPlugin::sAudioPortsActivation = {
    [](const clap_plugin*) noexcept -> bool { return false; },
    [](const clap_plugin* plugin, bool isInput, uint32_t portIndex, bool isActive, uint32_t sampleSize) noexcept -> bool {
      auto* self = From(plugin);
      return self && self->audioPortsSetActive(isInput, portIndex, isActive, sampleSize);
    },
};

bool IClapPlugin::implementsAudioPortsActivation() const noexcept {
  return MaxNBuses(ERoute::kInput) > static_cast<int>(kSidechainPort);
}

bool IClapPlugin::audioPortsSetActive(bool isInput, uint32_t portIndex, bool isActive, uint32_t) noexcept {
  // Switching while processing was declined (can_activate_while_processing
  // is false). Between stop and start of processing a host may call from the
  // audio thread (an active plug-in's rule) or the main thread; both are fine
  // since the switch is one atomic flag the next process reads.
  if (isProcessing()) return false;
  if (portIndex >= audioPortsCount(isInput)) return false;
  if (!isInput || portIndex != kSidechainPort) return isActive;
  mSidechainPortActive.store(isActive, std::memory_order_relaxed);
  return true;
}

}  // namespace trellis
