/* One audio port's channels for a block, in 32- or 64-bit samples. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_audio_buffer {
   // Exactly one of data32 and data64 is non-null.
   float **data32;
   double **data64;
   uint32_t channel_count;
   uint32_t latency;  // latency from/to the audio interface
   // Bit n set: channel n holds one constant value for the whole block.
   uint64_t constant_mask;
} clap_audio_buffer_t;

#ifdef __cplusplus
}
#endif
