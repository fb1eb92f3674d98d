/* Note ports: note and MIDI inputs and outputs, with the dialects each understands. */
#pragma once

#include "trellis/clap/abi/id.h"
#include "trellis/clap/abi/plugin.h"
#include "trellis/clap/abi/string-sizes.h"

static const CLAP_CONSTEXPR char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

#ifdef __cplusplus
extern "C" {
#endif

enum clap_note_dialect {
   // CLAP note events (clap_event_note and clap_event_note_expression).
   CLAP_NOTE_DIALECT_CLAP = 1 << 0,

   // MIDI 1.0 events.
   CLAP_NOTE_DIALECT_MIDI = 1 << 1,

   // MIDI 1.0 with MPE.
   CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,

   // MIDI 2.0 universal packets.
   CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

typedef struct clap_note_port_info {
   // Stable identifier.
   clap_id id;
   uint32_t supported_dialects;  // bitfield of clap_note_dialect
   uint32_t preferred_dialect;   // one of clap_note_dialect
   char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports {
   // [main-thread]
   uint32_t(CLAP_ABI *count)(const clap_plugin_t *plugin, bool is_input);

   // [main-thread]
   bool(CLAP_ABI *get)(const clap_plugin_t *plugin,
                       uint32_t index,
                       bool is_input,
                       clap_note_port_info_t *info);
} clap_plugin_note_ports_t;

enum {
   // The ports changed; the plug-in must be deactivated.
   CLAP_NOTE_PORTS_RESCAN_ALL = 1 << 0,

   // Only the names changed.
   CLAP_NOTE_PORTS_RESCAN_NAMES = 1 << 1,
};

typedef struct clap_host_note_ports {
   // Bitfield of clap_note_dialect the host understands. [main-thread]
   uint32_t(CLAP_ABI *supported_dialects)(const clap_host_t *host);

   // [main-thread]
   void(CLAP_ABI *rescan)(const clap_host_t *host, uint32_t flags);
} clap_host_note_ports_t;

#ifdef __cplusplus
}
#endif
