// clap.audio-ports, clap.audio-ports-config, clap.latency, clap.tail and
// clap.render: the channel layouts and processing properties.
#include <cstdio>
#include <cstring>
#include <string>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Only one and two channels have a CLAP port type; any other count, zero included, gets none.
const char* ClapPortType(int nChannels) {
  if (nChannels == 1) return CLAP_PORT_MONO;
  if (nChannels == 2) return CLAP_PORT_STEREO;
  return nullptr;
}

// strncpy leaves the buffer unterminated when the source fills it, so the last byte is always set;
// a null source gives an empty name.
void ClapNameCopy(char* dest, const char* src) {
  std::strncpy(dest, src ? src : "", CLAP_NAME_SIZE - 1);
  dest[CLAP_NAME_SIZE - 1] = '\0';
}

}  // namespace

// True as soon as any configuration has a bus in either direction; with no configurations at all
// there are no ports to report.
bool IClapPlugin::implementsAudioPorts() const noexcept {
  for (int i = 0; i < NIOConfigs(); ++i) {
    const IOConfig* config = GetIOConfig(i);
    if (config->NBuses(ERoute::kInput) > 0 || config->NBuses(ERoute::kOutput) > 0) return true;
  }
  return false;
}

// Counts come from the selected configuration; with none listed, the early zero keeps GetIOConfig
// from being asked for one.
uint32_t IClapPlugin::audioPortsCount(bool isInput) const noexcept {
  if (NIOConfigs() == 0) return 0;
  return static_cast<uint32_t>(GetIOConfig(mConfigIdx)->NBuses(isInput ? ERoute::kInput : ERoute::kOutput));
}

bool IClapPlugin::audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const noexcept {
  // The count check also covers the no-configuration case, since the count is then zero.
  if (!info || index >= audioPortsCount(isInput)) return false;
  const ERoute route = isInput ? ERoute::kInput : ERoute::kOutput;
  const IOConfig* config = GetIOConfig(mConfigIdx);
  const int nBuses = config->NBuses(route);
  const int nChannels = config->NChansOnBus(route, static_cast<int>(index));
  std::string name;
  GetBusName(route, static_cast<int>(index), nBuses, name);

  *info = clap_audio_port_info{};
  // Port ids are the bus indices, and bus 0 in each direction is the main port.
  info->id = index;
  ClapNameCopy(info->name, name.c_str());
  info->flags = CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_PREFERS_64BITS |
                CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
  if (index == 0) info->flags |= CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = static_cast<uint32_t>(nChannels);
  info->port_type = ClapPortType(nChannels);
  // No input is offered as this output's in-place partner.
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

uint32_t IClapPlugin::audioPortsConfigCount() noexcept { return static_cast<uint32_t>(NIOConfigs()); }

// A configuration without inputs gets a name such as "-2"; one without outputs ends in the dash.
bool IClapPlugin::audioPortsGetConfig(uint32_t index, clap_audio_ports_config* config) noexcept {
  if (!config || index >= audioPortsConfigCount()) return false;
  const IOConfig* io = GetIOConfig(static_cast<int>(index));
  const int nIn = io->NBuses(ERoute::kInput);
  const int nOut = io->NBuses(ERoute::kOutput);

  // The name reads like the channel I/O text: "2.1-2".
  std::string name;
  char part[16];
  for (int i = 0; i < nIn; ++i) {
    std::snprintf(part, sizeof(part), i == 0 ? "%d" : ".%d", io->NChansOnBus(ERoute::kInput, i));
    name += part;
  }
  name += '-';
  for (int i = 0; i < nOut; ++i) {
    std::snprintf(part, sizeof(part), i == 0 ? "%d" : ".%d", io->NChansOnBus(ERoute::kOutput, i));
    name += part;
  }

  *config = clap_audio_ports_config{};
  config->id = index;
  ClapNameCopy(config->name, name.c_str());
  config->input_port_count = static_cast<uint32_t>(nIn);
  config->output_port_count = static_cast<uint32_t>(nOut);
  config->has_main_input = nIn > 0;
  config->main_input_channel_count = nIn > 0 ? static_cast<uint32_t>(io->NChansOnBus(ERoute::kInput, 0)) : 0;
  config->main_input_port_type = ClapPortType(static_cast<int>(config->main_input_channel_count));
  config->has_main_output = nOut > 0;
  config->main_output_channel_count =
      nOut > 0 ? static_cast<uint32_t>(io->NChansOnBus(ERoute::kOutput, 0)) : 0;
  config->main_output_port_type = ClapPortType(static_cast<int>(config->main_output_channel_count));
  return true;
}

// Configuration ids are the indices that audioPortsGetConfig hands out, so a range check is all
// that is needed.
bool IClapPlugin::audioPortsSetConfig(clap_id configId) noexcept {
  if (configId >= audioPortsConfigCount()) return false;
  mConfigIdx = static_cast<int>(configId);
  return true;
}

// The first output bus must have exactly nChannels. An input bus 0 of the same width matches;
// otherwise only an instrument with no input, or a zero-channel first input, does.
bool IClapPlugin::ConfigMatches(int configIdx, int nChannels) const {
  const IOConfig* io = GetIOConfig(configIdx);
  if (io->NBuses(ERoute::kOutput) < 1 || io->NChansOnBus(ERoute::kOutput, 0) != nChannels) return false;
  const int nIn = io->NBuses(ERoute::kInput);
  if (nIn >= 1 && io->NChansOnBus(ERoute::kInput, 0) == nChannels) return true;
  const bool instrument = IsInstrument();
  return instrument && (nIn == 0 || io->NChansOnBus(ERoute::kInput, 0) == 0);
}

// Falls back to configuration 0. A track width reported by the host picks the first configuration
// that matches it; failing that, the first stereo match is used.
void IClapPlugin::SetDefaultConfig() {
  mConfigIdx = 0;
  auto firstMatch = [this](int nChannels) {
    for (int i = 0; i < NIOConfigs(); ++i)
      if (ConfigMatches(i, nChannels)) return i;
    return -1;
  };
  const clap_host_track_info* trackInfo = hostTrackInfo();
  if (trackInfo) {
    // A track-info extension without get is reported and treated as if no track info were given.
    if (!trackInfo->get) {
      hostMisbehaving("clap_host_track_info is partially implemented");
    } else {
      clap_track_info info{};
      if (trackInfo->get(host(), &info)) {
        const int n = static_cast<int>(info.audio_channel_count);
        const int match = firstMatch(n);
        if (match >= 0) {
          mConfigIdx = match;
          return;
        }
        // A stereo track with no match has just failed the stereo search, so configuration 0
        // stays.
        if (n == 2) return;
      }
    }
  }
  const int stereo = firstMatch(2);
  if (stereo >= 0) mConfigIdx = stereo;
}

// A negative latency is reported as zero.
uint32_t IClapPlugin::latencyGet() const noexcept { return static_cast<uint32_t>(std::max(0, GetLatency())); }

uint32_t IClapPlugin::tailGet() const noexcept {
  const int tail = GetTailSize();
  // UINT32_MAX is the value clap.tail uses for an infinite tail; any other negative size becomes
  // zero.
  if (tail == kTailInfinite) return UINT32_MAX;
  return static_cast<uint32_t>(std::max(0, tail));
}

bool IClapPlugin::renderSetMode(clap_plugin_render_mode mode) noexcept {
  // An unknown mode is reported to the host and refused, leaving the offline flag as it was.
  if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) {
    char message[96];
    std::snprintf(message, sizeof(message), "host called clap_plugin_render.set_mode with an unknown mode : %d",
                  static_cast<int>(mode));
    hostMisbehaving(message);
    return false;
  }
  SetRenderingOffline(mode == CLAP_RENDER_OFFLINE);
  return true;
}

}  // namespace trellis
