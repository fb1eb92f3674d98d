/* A plug-in id qualified by its ABI ("clap", "vst3", ...). */
#pragma once

#include "trellis/clap/abi/private/macros.h"

typedef struct clap_universal_plugin_id {
   const char *abi;
   const char *id;
} clap_universal_plugin_id_t;
