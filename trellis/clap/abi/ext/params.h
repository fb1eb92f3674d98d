/* Parameters: the plug-in describes, reads and formats them; the host is told of changes. */
#pragma once

#include "trellis/clap/abi/events.h"
#include "trellis/clap/abi/plugin.h"
#include "trellis/clap/abi/string-sizes.h"

static const CLAP_CONSTEXPR char CLAP_EXT_PARAMS[] = "clap.params";

#ifdef __cplusplus
extern "C" {
#endif

enum {
   // Values are integers, stepped from min_value to max_value.
   CLAP_PARAM_IS_STEPPED = 1 << 0,

   // min_value and max_value are the same point (e.g. a phase).
   CLAP_PARAM_IS_PERIODIC = 1 << 1,

   // Not shown to the user; e.g. kept for compatibility.
   CLAP_PARAM_IS_HIDDEN = 1 << 2,

   // The user cannot change it; the plug-in may.
   CLAP_PARAM_IS_READONLY = 1 << 3,

   // The bypass parameter: only one per plug-in, stepped.
   CLAP_PARAM_IS_BYPASS = 1 << 4,

   CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
   CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
   CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
   CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
   CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,

   CLAP_PARAM_IS_MODULATABLE = 1 << 10,
   CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
   CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
   CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
   CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,

   // A change must go through process() (it cannot be applied by flush alone).
   CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,

   // Stepped values are an enumeration; hosts may show a list.
   CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info {
   // Stable across versions; hosts store it in projects.
   clap_id id;

   clap_param_info_flags flags;

   // Opaque value the host echoes in events for a fast lookup; may be null.
   void *cookie;

   char name[CLAP_NAME_SIZE];

   // Group path, "/"-separated, e.g. "Oscillators/Wavetable 1".
   char module[CLAP_PATH_SIZE];

   double min_value;
   double max_value;
   double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params {
   // [main-thread]
   uint32_t(CLAP_ABI *count)(const clap_plugin_t *plugin);

   // [main-thread]
   bool(CLAP_ABI *get_info)(const clap_plugin_t *plugin,
                            uint32_t param_index,
                            clap_param_info_t *param_info);

   // [main-thread]
   bool(CLAP_ABI *get_value)(const clap_plugin_t *plugin, clap_id param_id, double *out_value);

   // [main-thread] Writes a zero-terminated text into out_buffer.
   bool(CLAP_ABI *value_to_text)(const clap_plugin_t *plugin,
                                 clap_id param_id,
                                 double value,
                                 char *out_buffer,
                                 uint32_t out_buffer_capacity);

   // [main-thread]
   bool(CLAP_ABI *text_to_value)(const clap_plugin_t *plugin,
                                 clap_id param_id,
                                 const char *param_value_text,
                                 double *out_value);

   // Applies in-events and pushes out-events outside process().
   // [active ? audio-thread : main-thread]
   void(CLAP_ABI *flush)(const clap_plugin_t *plugin,
                         const clap_input_events_t *in,
                         const clap_output_events_t *out);
} clap_plugin_params_t;

enum {
   // The values changed, e.g. after loading a preset.
   CLAP_PARAM_RESCAN_VALUES = 1 << 0,

   // The texts of the values changed.
   CLAP_PARAM_RESCAN_TEXT = 1 << 1,

   // Everything except flags, min/max and the list may have changed.
   CLAP_PARAM_RESCAN_INFO = 1 << 2,

   // Everything may have changed; only valid while the plug-in is deactivated.
   CLAP_PARAM_RESCAN_ALL = 1 << 3,
};
typedef uint32_t clap_param_rescan_flags;

enum {
   // Clear all possible references to a parameter.
   CLAP_PARAM_CLEAR_ALL = 1 << 0,

   // Clear all automations of a parameter.
   CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,

   // Clear all modulations of a parameter.
   CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};
typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params {
   // [main-thread]
   void(CLAP_ABI *rescan)(const clap_host_t *host, clap_param_rescan_flags flags);

   // [main-thread]
   void(CLAP_ABI *clear)(const clap_host_t *host, clap_id param_id, clap_param_clear_flags flags);

   // Asks for a params flush (or a process call) to deliver queued output events.
   // [thread-safe, not audio-thread]
   void(CLAP_ABI *request_flush)(const clap_host_t *host);
} clap_host_params_t;

#ifdef __cplusplus
}
#endif
