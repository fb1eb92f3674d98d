/* Audio port configurations: a list of layouts the host can choose from. */
#pragma once

#include "trellis/clap/abi/ext/audio-ports.h"

static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO[] =
   "clap.audio-ports-config-info/1";
static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT[] =
   "clap.audio-ports-config-info/draft-0";

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_audio_ports_config {
   clap_id id;
   char name[CLAP_NAME_SIZE];

   uint32_t input_port_count;
   uint32_t output_port_count;

   // main input info
   bool has_main_input;
   uint32_t main_input_channel_count;
   const char *main_input_port_type;

   // main output info
   bool has_main_output;
   uint32_t main_output_channel_count;
   const char *main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config {
   // [main-thread]
   uint32_t(CLAP_ABI *count)(const clap_plugin_t *plugin);

   // [main-thread]
   bool(CLAP_ABI *get)(const clap_plugin_t *plugin,
                       uint32_t index,
                       clap_audio_ports_config_t *config);

   // [main-thread & !active]
   bool(CLAP_ABI *select)(const clap_plugin_t *plugin, clap_id config_id);
} clap_plugin_audio_ports_config_t;

// Port details of any configuration without selecting it.
typedef struct clap_plugin_audio_ports_config_info {
   // [main-thread] CLAP_INVALID_ID when unknown.
   clap_id(CLAP_ABI *current_config)(const clap_plugin_t *plugin);

   // [main-thread]
   bool(CLAP_ABI *get)(const clap_plugin_t *plugin,
                       clap_id config_id,
                       uint32_t port_index,
                       bool is_input,
                       clap_audio_port_info_t *info);
} clap_plugin_audio_ports_config_info_t;

typedef struct clap_host_audio_ports_config {
   // [main-thread & !active]
   void(CLAP_ABI *rescan)(const clap_host_t *host);
} clap_host_audio_ports_config_t;

#ifdef __cplusplus
}
#endif
