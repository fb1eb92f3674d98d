/* Parameter indication: the host tells which parameters it maps to a
   controller and which it automates, so the editor can show it. */
#pragma once

#include "trellis/clap/abi/color.h"
#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_PARAM_INDICATION[] = "clap.param-indication/4";

// The draft id, still asked for by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_PARAM_INDICATION_COMPAT[] = "clap.param-indication.draft/4";

#ifdef __cplusplus
extern "C" {
#endif

enum {
   CLAP_PARAM_INDICATION_AUTOMATION_NONE = 0,        // no automation
   CLAP_PARAM_INDICATION_AUTOMATION_PRESENT = 1,     // there is automation, not playing
   CLAP_PARAM_INDICATION_AUTOMATION_PLAYING = 2,     // automation plays
   CLAP_PARAM_INDICATION_AUTOMATION_RECORDING = 3,   // automation is being recorded
   CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING = 4,  // the user overrides the automation
};

typedef struct clap_plugin_param_indication {
   // The parameter is mapped to a controller (or no longer); the colour may be
   // null, the labels too. [main-thread]
   void(CLAP_ABI *set_mapping)(const clap_plugin_t *plugin,
                               clap_id param_id,
                               bool has_mapping,
                               const clap_color_t *color,
                               const char *label,
                               const char *description);

   // The parameter's automation state; the colour may be null. [main-thread]
   void(CLAP_ABI *set_automation)(const clap_plugin_t *plugin,
                                  clap_id param_id,
                                  uint32_t automation_state,
                                  const clap_color_t *color);
} clap_plugin_param_indication_t;

#ifdef __cplusplus
}
#endif
