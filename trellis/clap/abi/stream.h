/* Byte streams used to save and load state. Both may move fewer bytes than asked. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_istream {
   void *ctx;  // reserved for the host

   // Returns the number of bytes read; 0 at end of file, -1 on error.
   int64_t(CLAP_ABI *read)(const struct clap_istream *stream, void *buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream {
   void *ctx;  // reserved for the host

   // Returns the number of bytes written; -1 on error.
   int64_t(CLAP_ABI *write)(const struct clap_ostream *stream, const void *buffer, uint64_t size);
} clap_ostream_t;

#ifdef __cplusplus
}
#endif
