/* Saving and loading state for a stated purpose: a preset, a duplicated instance or a project. */
#pragma once

#include "trellis/clap/abi/plugin.h"
#include "trellis/clap/abi/stream.h"

static const CLAP_CONSTEXPR char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";

#ifdef __cplusplus
extern "C" {
#endif

enum clap_plugin_state_context_type {
   // The state becomes a preset.
   CLAP_STATE_CONTEXT_FOR_PRESET = 1,

   // The state goes into a copy of this instance.
   CLAP_STATE_CONTEXT_FOR_DUPLICATE = 2,

   // The state goes into the host's project.
   CLAP_STATE_CONTEXT_FOR_PROJECT = 3,
};

typedef struct clap_plugin_state_context {
   // context_type is a clap_plugin_state_context_type. [main-thread]
   bool(CLAP_ABI *save)(const clap_plugin_t *plugin,
                        const clap_ostream_t *stream,
                        uint32_t context_type);

   // [main-thread]
   bool(CLAP_ABI *load)(const clap_plugin_t *plugin,
                        const clap_istream_t *stream,
                        uint32_t context_type);
} clap_plugin_state_context_t;

#ifdef __cplusplus
}
#endif
