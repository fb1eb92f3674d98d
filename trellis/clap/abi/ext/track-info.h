/* What the host knows of the track the plug-in sits on: name, colour, channels. */
#pragma once

#include "trellis/clap/abi/color.h"
#include "trellis/clap/abi/plugin.h"
#include "trellis/clap/abi/string-sizes.h"

static const CLAP_CONSTEXPR char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";

// The draft id, still used by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

#ifdef __cplusplus
extern "C" {
#endif

enum {
   CLAP_TRACK_INFO_HAS_TRACK_NAME = (1 << 0),
   CLAP_TRACK_INFO_HAS_TRACK_COLOR = (1 << 1),
   CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = (1 << 2),

   // The plug-in sits on a return track, a bus or the master track.
   CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = (1 << 3),
   CLAP_TRACK_INFO_IS_FOR_BUS = (1 << 4),
   CLAP_TRACK_INFO_IS_FOR_MASTER = (1 << 5),
};

typedef struct clap_track_info {
   uint64_t flags;  // the CLAP_TRACK_INFO_* flags above

   // Valid with CLAP_TRACK_INFO_HAS_TRACK_NAME.
   char name[CLAP_NAME_SIZE];

   // Valid with CLAP_TRACK_INFO_HAS_TRACK_COLOR.
   clap_color_t color;

   // Valid with CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL.
   int32_t audio_channel_count;
   const char *audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info {
   // [main-thread]
   void(CLAP_ABI *changed)(const clap_plugin_t *plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info {
   // [main-thread]
   bool(CLAP_ABI *get)(const clap_host_t *host, clap_track_info_t *info);
} clap_host_track_info_t;

#ifdef __cplusplus
}
#endif
