/* Audio-port activation: the host switches ports off that carry nothing, so the plug-in can skip them. */
#pragma once

#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_ACTIVATION[] = "clap.audio-ports-activation/2";

// The draft id, still asked for by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT[] =
   "clap.audio-ports-activation/draft-2";

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_plugin_audio_ports_activation {
   // Whether set_active may be called while processing. [main-thread]
   bool(CLAP_ABI *can_activate_while_processing)(const clap_plugin_t *plugin);

   // sample_size is 32 or 64 while processing (the size of the coming buffers), 0 otherwise.
   // Returns false when the port cannot take that state.
   // [active ? audio-thread : main-thread]
   bool(CLAP_ABI *set_active)(const clap_plugin_t *plugin,
                              bool is_input,
                              uint32_t port_index,
                              bool is_active,
                              uint32_t sample_size);
} clap_plugin_audio_ports_activation_t;

#ifdef __cplusplus
}
#endif
