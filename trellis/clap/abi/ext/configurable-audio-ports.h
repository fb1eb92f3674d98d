/* Configurable audio ports: the host asks for channel counts per port instead of picking a listed configuration. */
#pragma once

#include "trellis/clap/abi/ext/audio-ports.h"

static const CLAP_CONSTEXPR char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS[] = "clap.configurable-audio-ports/1";

// The draft id, still asked for by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT[] =
   "clap.configurable-audio-ports.draft1";

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_audio_port_configuration_request {
   bool is_input;
   uint32_t port_index;

   uint32_t channel_count;
   // A CLAP_PORT_* text, or null for an unspecified layout.
   const char *port_type;
   // Layout details that depend on port_type (a channel map, for example); may be null.
   const void *port_details;
} clap_audio_port_configuration_request_t;

typedef struct clap_plugin_configurable_audio_ports {
   // Answers whether the requests could be applied together, without applying them.
   // [main-thread && !active]
   bool(CLAP_ABI *can_apply_configuration)(
      const clap_plugin_t *plugin,
      const struct clap_audio_port_configuration_request *requests,
      uint32_t request_count);

   // Applies all the requests or none. [main-thread && !active]
   bool(CLAP_ABI *apply_configuration)(const clap_plugin_t *plugin,
                                       const struct clap_audio_port_configuration_request *requests,
                                       uint32_t request_count);
} clap_plugin_configurable_audio_ports_t;

#ifdef __cplusplus
}
#endif
