/* The single symbol a module exports: `clap_entry`. */
#pragma once

#include "trellis/clap/abi/version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_plugin_entry {
   clap_version_t clap_version;

   // Called once after the module is loaded, with the path of the module file.
   bool(CLAP_ABI *init)(const char *plugin_path);

   // Called once before the module is unloaded.
   void(CLAP_ABI *deinit)(void);

   // Returns the factory with the given id, or null.
   const void *(CLAP_ABI *get_factory)(const char *factory_id);
} clap_plugin_entry_t;

#ifdef __cplusplus
}
#endif
