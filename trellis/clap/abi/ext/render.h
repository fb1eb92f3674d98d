/* Render mode: real-time playback or offline (bounce) rendering. */
#pragma once

#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_RENDER[] = "clap.render";

#ifdef __cplusplus
extern "C" {
#endif

enum {
   // Real-time processing.
   CLAP_RENDER_REALTIME = 0,

   // Offline processing: as fast or as slow as needed, best quality.
   CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
   // True if the plug-in cannot run offline. [main-thread]
   bool(CLAP_ABI *has_hard_realtime_requirement)(const clap_plugin_t *plugin);

   // [main-thread]
   bool(CLAP_ABI *set)(const clap_plugin_t *plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

#ifdef __cplusplus
}
#endif
