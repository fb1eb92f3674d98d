// Input and output event lists of the test host.
#include "host/Events.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clapHost {

// Rounds the byte size up to whole 8-byte words, never below a header: an event.size of 44 gives
// (44 + 7) / 8 = 6 words.
OwnedEvent::OwnedEvent(const clap_event_header_t& event)
    : words_((std::max<std::size_t>(event.size, sizeof(clap_event_header_t)) + 7) / 8) {
  // Copies event.size bytes starting at the header, so the header must sit at the start of an
  // object at least that large.
  std::memcpy(words_.data(), &event, std::max<std::size_t>(event.size, sizeof(clap_event_header_t)));
}

namespace {
clap_event_header_t makeHeader(uint32_t size, uint32_t time, uint16_t type) {
  // Core event space and zero flags for every event built here.
  return clap_event_header_t{size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}
}  // namespace

InputEvents::InputEvents() {
  // The C callbacks find this object through ctx, which is why copying is deleted.
  list_.ctx = this;
  list_.size = [](const clap_input_events_t* list) {
    return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->events_.size());
  };
  list_.get = [](const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
    const auto* self = static_cast<const InputEvents*>(list->ctx);
    // An index past the end yields null rather than reading outside the list.
    return index < self->events_.size() ? self->events_[index].header() : nullptr;
  };
}

void InputEvents::push(const clap_event_header_t& event) {
  if (!keepsTimeOrder_) {
    events_.emplace_back(event);
    return;
  }
  // upper_bound keeps events of equal time in the order they were added.
  auto pos = std::upper_bound(events_.begin(), events_.end(), event.time,
                              [](uint32_t time, const OwnedEvent& e) { return time < e.header()->time; });
  // Inserting moves later events up by one; with times 0, 5, 5 a new event at time 5 lands after
  // both.
  events_.insert(pos, OwnedEvent(event));
}

void InputEvents::paramValue(uint32_t time, clap_id paramId, double value, void* cookie) {
  clap_event_param_value_t e{};
  e.header = makeHeader(sizeof(e), time, CLAP_EVENT_PARAM_VALUE);
  e.param_id = paramId;
  e.cookie = cookie;
  // Setting note_id, port_index, channel and key to -1 uses them as CLAP wildcards, so the value
  // applies to the parameter as a whole.
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = value;
  push(e.header);
}

void InputEvents::paramMod(uint32_t time, clap_id paramId, double amount, void* cookie) {
  clap_event_param_mod_t e{};
  e.header = makeHeader(sizeof(e), time, CLAP_EVENT_PARAM_MOD);
  e.param_id = paramId;
  e.cookie = cookie;
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.amount = amount;
  push(e.header);
}

void InputEvents::gesture(uint32_t time, clap_id paramId, bool begin) {
  clap_event_param_gesture_t e{};
  e.header = makeHeader(sizeof(e), time, begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END);
  e.param_id = paramId;
  push(e.header);
}

// The caller picks the note event type; the note goes to port 0 with no note id.
void InputEvents::note(uint32_t time, uint16_t type, int16_t key, double velocity, int16_t channel) {
  clap_event_note_t e{};
  e.header = makeHeader(sizeof(e), time, type);
  e.note_id = -1;
  e.port_index = 0;
  e.channel = channel;
  e.key = key;
  e.velocity = velocity;
  push(e.header);
}

void InputEvents::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
  clap_event_midi_t e{};
  e.header = makeHeader(sizeof(e), time, CLAP_EVENT_MIDI);
  e.port_index = 0;
  e.data[0] = status;
  e.data[1] = data1;
  e.data[2] = data2;
  push(e.header);
}

OutputEvents::OutputEvents() {
  list_.ctx = this;
  list_.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    // A null event, or a list already holding acceptLimit_ events, is refused and counted; with a
    // limit of 2 the third push returns false and refused_ becomes 1.
    if (!event || self->events_.size() >= self->acceptLimit_) {
      ++self->refused_;
      return false;
    }
    // The event is copied, so the plug-in's own storage may be reused after try_push returns.
    self->events_.emplace_back(*event);
    return true;
  };
  // Capacity up front, so the first 1024 pushes need no reallocation.
  events_.reserve(1024);
}

std::vector<const clap_event_header_t*> OutputEvents::ofType(uint16_t type) const {
  std::vector<const clap_event_header_t*> result;
  // Events from other spaces are skipped even when their type number matches.
  for (const auto& e : events_)
    if (e.header()->space_id == CLAP_CORE_EVENT_SPACE_ID && e.header()->type == type)
      result.push_back(e.header());
  return result;
}

clap_event_transport_t makeTransport(double tempoBpm, bool playing, double songPosBeats,
                                     uint16_t timeSignatureNumerator, uint16_t timeSignatureDenominator) {
  clap_event_transport_t t{};
  t.header = makeHeader(sizeof(t), 0, CLAP_EVENT_TRANSPORT);
  t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE |
            CLAP_TRANSPORT_HAS_TIME_SIGNATURE | (playing ? uint32_t{CLAP_TRANSPORT_IS_PLAYING} : 0u);
  t.tempo = tempoBpm;
  // A tempo of zero or below gives 0 seconds; at 120 bpm, 6 beats give 6 * 60 / 120 = 3 seconds.
  const double seconds = tempoBpm > 0.0 ? songPosBeats * 60.0 / tempoBpm : 0.0;
  // Both positions are rounded to CLAP's fixed-point units by their factors.
  t.song_pos_beats = static_cast<clap_beattime>(std::llround(songPosBeats * static_cast<double>(CLAP_BEATTIME_FACTOR)));
  t.song_pos_seconds = static_cast<clap_sectime>(std::llround(seconds * static_cast<double>(CLAP_SECTIME_FACTOR)));
  t.tsig_num = timeSignatureNumerator;
  t.tsig_denom = timeSignatureDenominator;
  // Bars start every `numerator` beats of the denominator's note value (quarter = 1 beat).
  const double beatsPerBar = timeSignatureDenominator > 0 ? timeSignatureNumerator * 4.0 / timeSignatureDenominator : 4.0;
  // At 4/4 and 6 beats, bar = floor(6 / 4) = 1 and bar_start is 4 beats; a zero numerator gives
  // bar 0.
  const double bar = beatsPerBar > 0.0 ? std::floor(songPosBeats / beatsPerBar) : 0.0;
  t.bar_number = static_cast<int32_t>(bar);
  t.bar_start = static_cast<clap_beattime>(std::llround(bar * beatsPerBar * static_cast<double>(CLAP_BEATTIME_FACTOR)));
  return t;
}

}  // namespace clapHost
