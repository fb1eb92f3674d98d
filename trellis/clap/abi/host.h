/* The host object a plug-in receives at creation. */
#pragma once

#include "trellis/clap/abi/version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_host {
   clap_version_t clap_version;

   void *host_data;  // reserved for the host

   const char *name;     // mandatory
   const char *vendor;   // optional
   const char *url;      // optional
   const char *version;  // mandatory

   // [thread-safe] Returns the host extension table with the given id, or null.
   const void *(CLAP_ABI *get_extension)(const struct clap_host *host, const char *extension_id);

   // [thread-safe] Ask for deactivate() then activate().
   void(CLAP_ABI *request_restart)(const struct clap_host *host);

   // [thread-safe] Ask for activation and processing.
   void(CLAP_ABI *request_process)(const struct clap_host *host);

   // [thread-safe] Ask for a call to plugin->on_main_thread() on the main thread.
   void(CLAP_ABI *request_callback)(const struct clap_host *host);
} clap_host_t;

#ifdef __cplusplus
}
#endif
