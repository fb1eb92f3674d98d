/* Compiled as C11: the ABI headers must stay usable from plain C. The function gives the
   C++ test something to call, so a C build that silently drops declarations is caught. */
#include "trellis/clap/abi/clap.h"

#include <string.h>

int abiFromC_isParamsId(const char *id) {
   return strcmp(id, CLAP_EXT_PARAMS) == 0;
}

size_t abiFromC_sizeofPlugin(void) {
   return sizeof(clap_plugin_t);
}

size_t abiFromC_sizeofTransport(void) {
   return sizeof(clap_event_transport_t);
}

size_t abiFromC_offsetofWindowX11(void) {
   return offsetof(clap_window_t, x11);
}

int abiFromC_versionIsCompatible(void) {
   clap_version_t v = CLAP_VERSION_INIT;
   return clap_version_is_compatible(v);
}
