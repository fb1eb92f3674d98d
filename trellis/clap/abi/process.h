/* The block the host hands to plugin->process(), and the status it gets back. */
#pragma once

#include "trellis/clap/abi/audio-buffer.h"
#include "trellis/clap/abi/events.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
   // Processing failed; the output buffers must be discarded.
   CLAP_PROCESS_ERROR = 0,

   // Processing succeeded, keep processing.
   CLAP_PROCESS_CONTINUE = 1,

   // Processing succeeded, keep processing while the output is not quiet.
   CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,

   // Rely on the tail extension to decide when to stop.
   CLAP_PROCESS_TAIL = 3,

   // Processing succeeded, but nothing more until the next event or non-quiet input.
   CLAP_PROCESS_SLEEP = 4,
};
typedef int32_t clap_process_status;

typedef struct clap_process {
   // A running sample counter, -1 when unavailable.
   int64_t steady_time;

   uint32_t frames_count;

   // Null when the transport is unchanged since the last block (or unavailable).
   const clap_event_transport_t *transport;

   const clap_audio_buffer_t *audio_inputs;
   clap_audio_buffer_t *audio_outputs;
   uint32_t audio_inputs_count;
   uint32_t audio_outputs_count;

   // Input events are sorted by time; output events must be pushed in time order.
   const clap_input_events_t *in_events;
   const clap_output_events_t *out_events;
} clap_process_t;

#ifdef __cplusplus
}
#endif
