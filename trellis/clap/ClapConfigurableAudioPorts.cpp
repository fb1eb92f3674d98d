// clap.configurable-audio-ports/1: the host asks for channel counts per port
// and gets the one listed configuration that has them, selected exactly as
// clap.audio-ports-config would select it, so both views always agree.
//
// The ports are the main input (input 0), the sidechain (input 1, zero
// channels for none) and the main output (output 0). A port the host does not
// name keeps its current layout.
#include "trellis/clap/IClapPlugin.h"

#include <cstring>

namespace trellis {

namespace {

constexpr uint32_t kMainPort = 0;
constexpr uint32_t kSidechainPort = 1;

struct Layout {
  int mainIn = 0;
  int sidechain = 0;
  int mainOut = 0;
};

// A port type, when given, must say what the channel count says.
bool TypeFits(const char* portType, uint32_t channels) {
  if (!portType) return true;
  if (std::strcmp(portType, CLAP_PORT_MONO) == 0) return channels == 1;
  if (std::strcmp(portType, CLAP_PORT_STEREO) == 0) return channels == 2;
  return false;
}

}  // namespace

int IClapPlugin::ConfigForRequests(const clap_audio_port_configuration_request* requests, uint32_t count) const {
  if (NIOConfigs() == 0 || (count > 0 && !requests)) return -1;

  const IOConfig* current = GetIOConfig(mConfigIdx);
  Layout want;
  want.mainIn = current->NBuses(ERoute::kInput) > 0 ? current->NChansOnBus(ERoute::kInput, 0) : 0;
  want.sidechain = current->NBuses(ERoute::kInput) > 1 ? current->NChansOnBus(ERoute::kInput, 1) : 0;
  want.mainOut = current->NBuses(ERoute::kOutput) > 0 ? current->NChansOnBus(ERoute::kOutput, 0) : 0;

  bool named[3] = {false, false, false};  // main input, sidechain, main output
  for (uint32_t i = 0; i < count; ++i) {
    const clap_audio_port_configuration_request& r = requests[i];
    // More channels than a stereo port has are never on offer; this also keeps
    // the counts within int.
    if (r.channel_count > 2 || !TypeFits(r.port_type, r.channel_count)) return -1;
    const int channels = static_cast<int>(r.channel_count);
    int slot = -1;
    if (r.is_input && r.port_index == kMainPort) {
      slot = 0;
      want.mainIn = channels;
    } else if (r.is_input && r.port_index == kSidechainPort) {
      slot = 1;
      want.sidechain = channels;
    } else if (!r.is_input && r.port_index == kMainPort) {
      slot = 2;
      want.mainOut = channels;
    } else {
      return -1;  // a port this plug-in does not have
    }
    // Two answers for one port: which one the host meant is unknowable.
    if (named[slot]) return -1;
    named[slot] = true;
  }

  // Every listed configuration has a main input and an output as wide as it;
  // the search below refuses the rest, but these say why.
  if (want.mainIn == 0 || want.mainOut != want.mainIn) return -1;

  for (int i = 0; i < NIOConfigs(); ++i) {
    const IOConfig* io = GetIOConfig(i);
    const int nIn = io->NBuses(ERoute::kInput);
    if (io->NBuses(ERoute::kOutput) != 1 || io->NChansOnBus(ERoute::kOutput, 0) != want.mainOut) continue;
    if (nIn != (want.sidechain > 0 ? 2 : 1) || io->NChansOnBus(ERoute::kInput, 0) != want.mainIn) continue;
    if (want.sidechain > 0 && io->NChansOnBus(ERoute::kInput, 1) != want.sidechain) continue;
    return i;
  }
  return -1;
}

bool IClapPlugin::configurableAudioPortsCanApply(const clap_audio_port_configuration_request* requests,
                                                 uint32_t count) noexcept {
  return ConfigForRequests(requests, count) >= 0;
}

bool IClapPlugin::configurableAudioPortsApply(const clap_audio_port_configuration_request* requests,
                                              uint32_t count) noexcept {
  const int config = ConfigForRequests(requests, count);
  return config >= 0 && audioPortsSetConfig(static_cast<clap_id>(config));
}

}  // namespace trellis
