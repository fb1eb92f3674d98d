/* Loading a preset found by preset discovery, from a file or from inside the plug-in. */
#pragma once

#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";

// The draft id, still asked for by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_plugin_preset_load {
   // location_kind is a clap_preset_discovery_location_kind; load_key may be null.
   // [main-thread]
   bool(CLAP_ABI *from_location)(const clap_plugin_t *plugin,
                                 uint32_t location_kind,
                                 const char *location,
                                 const char *load_key);
} clap_plugin_preset_load_t;

typedef struct clap_host_preset_load {
   // os_error is the operating system's error code, or 0. [main-thread]
   void(CLAP_ABI *on_error)(const clap_host_t *host,
                            uint32_t location_kind,
                            const char *location,
                            const char *load_key,
                            int32_t os_error,
                            const char *msg);

   // The preset was loaded; lets the host track the current preset. [main-thread]
   void(CLAP_ABI *loaded)(const clap_host_t *host,
                          uint32_t location_kind,
                          const char *location,
                          const char *load_key);
} clap_host_preset_load_t;

#ifdef __cplusplus
}
#endif
