/* Timestamped events exchanged during process() and params flush, and the event lists. */
#pragma once

#include "trellis/clap/abi/fixedpoint.h"
#include "trellis/clap/abi/id.h"

#ifdef __cplusplus
extern "C" {
#endif

// Every event starts with this header.
typedef struct clap_event_header {
   uint32_t size;      // size of the whole event, header included
   uint32_t time;      // sample offset within the block
   uint16_t space_id;  // event space, see the event registry
   uint16_t type;      // event type within the space
   uint32_t flags;     // clap_event_flags
} clap_event_header_t;

// The space of the events below.
static const CLAP_CONSTEXPR uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum clap_event_flags {
   // Played live by a user, not from the sequencer or automation.
   CLAP_EVENT_IS_LIVE = 1 << 0,

   // Do not record this event.
   CLAP_EVENT_DONT_RECORD = 1 << 1,
};

enum {
   CLAP_EVENT_NOTE_ON = 0,
   CLAP_EVENT_NOTE_OFF = 1,
   CLAP_EVENT_NOTE_CHOKE = 2,
   CLAP_EVENT_NOTE_END = 3,

   CLAP_EVENT_NOTE_EXPRESSION = 4,

   CLAP_EVENT_PARAM_VALUE = 5,
   CLAP_EVENT_PARAM_MOD = 6,

   CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
   CLAP_EVENT_PARAM_GESTURE_END = 8,

   CLAP_EVENT_TRANSPORT = 9,
   CLAP_EVENT_MIDI = 10,
   CLAP_EVENT_MIDI_SYSEX = 11,
   CLAP_EVENT_MIDI2 = 12,
};

// Note on, off, choke and end. -1 in a field is a wildcard.
typedef struct clap_event_note {
   clap_event_header_t header;

   int32_t note_id;  // host-provided note id >= 0, or -1
   int16_t port_index;
   int16_t channel;  // 0..15, same as MIDI1 channel number, -1 for wildcard
   int16_t key;      // 0..127, same as MIDI1 key number (60 == middle C), -1 for wildcard
   double velocity;  // 0..1
} clap_event_note_t;

enum {
   CLAP_NOTE_EXPRESSION_VOLUME = 0,      // 0 < x <= 4, plain = 20 * log(x)
   CLAP_NOTE_EXPRESSION_PAN = 1,         // 0 left, 0.5 center, 1 right
   CLAP_NOTE_EXPRESSION_TUNING = 2,      // semitones, from -120 to +120
   CLAP_NOTE_EXPRESSION_VIBRATO = 3,     // 0..1
   CLAP_NOTE_EXPRESSION_EXPRESSION = 4,  // 0..1
   CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5,  // 0..1
   CLAP_NOTE_EXPRESSION_PRESSURE = 6,    // 0..1
};
typedef int32_t clap_note_expression;

typedef struct clap_event_note_expression {
   clap_event_header_t header;

   clap_note_expression expression_id;

   // Target a specific note id, or a key/channel/port combination; -1 for wildcard.
   int32_t note_id;
   int16_t port_index;
   int16_t channel;
   int16_t key;

   double value;  // see the expression for the range
} clap_event_note_expression_t;

typedef struct clap_event_param_value {
   clap_event_header_t header;

   // Target parameter.
   clap_id param_id;  // see clap_param_info.id
   void *cookie;      // see clap_param_info.cookie

   // Target a specific note id, key, channel and port; -1 for global.
   int32_t note_id;
   int16_t port_index;
   int16_t channel;
   int16_t key;

   double value;
} clap_event_param_value_t;

typedef struct clap_event_param_mod {
   clap_event_header_t header;

   // Target parameter.
   clap_id param_id;  // see clap_param_info.id
   void *cookie;      // see clap_param_info.cookie

   // Target a specific note id, key, channel and port; -1 for global.
   int32_t note_id;
   int16_t port_index;
   int16_t channel;
   int16_t key;

   double amount;  // modulation amount, in plain units
} clap_event_param_mod_t;

// A user begins or ends adjusting a knob (sent by the plug-in).
typedef struct clap_event_param_gesture {
   clap_event_header_t header;

   // Target parameter.
   clap_id param_id;  // see clap_param_info.id
} clap_event_param_gesture_t;

enum clap_transport_flags {
   CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
   CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
   CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
   CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
   CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
   CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
   CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
   CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

typedef struct clap_event_transport {
   clap_event_header_t header;

   uint32_t flags;  // clap_transport_flags

   clap_beattime song_pos_beats;   // position in beats
   clap_sectime song_pos_seconds;  // position in seconds

   double tempo;      // in bpm
   double tempo_inc;  // tempo increment for each sample until the next time info event

   clap_beattime loop_start_beats;
   clap_beattime loop_end_beats;
   clap_sectime loop_start_seconds;
   clap_sectime loop_end_seconds;

   clap_beattime bar_start;  // start position of the bar
   int32_t bar_number;       // bar at song pos 0 has the number 0

   uint16_t tsig_num;    // time signature numerator
   uint16_t tsig_denom;  // time signature denominator
} clap_event_transport_t;

typedef struct clap_event_midi {
   clap_event_header_t header;

   uint16_t port_index;
   uint8_t data[3];
} clap_event_midi_t;

// The buffer belongs to the sender and is valid only during the call.
typedef struct clap_event_midi_sysex {
   clap_event_header_t header;

   uint16_t port_index;
   const uint8_t *buffer;  // midi buffer
   uint32_t size;
} clap_event_midi_sysex_t;

// Raw MIDI 2.0 universal packet.
typedef struct clap_event_midi2 {
   clap_event_header_t header;

   uint16_t port_index;
   uint32_t data[4];
} clap_event_midi2_t;

// Input event list, sorted by time. Owned by the host.
typedef struct clap_input_events {
   void *ctx;  // reserved for the host

   uint32_t(CLAP_ABI *size)(const struct clap_input_events *list);

   // Never returns null for an index below size().
   const clap_event_header_t *(CLAP_ABI *get)(const struct clap_input_events *list,
                                              uint32_t index);
} clap_input_events_t;

// Output event list; events must be pushed in time order. Owned by the host.
typedef struct clap_output_events {
   void *ctx;  // reserved for the host

   // Copies the event; returns false if it could not be pushed (e.g. out of memory).
   bool(CLAP_ABI *try_push)(const struct clap_output_events *list,
                            const clap_event_header_t *event);
} clap_output_events_t;

#ifdef __cplusplus
}
#endif
