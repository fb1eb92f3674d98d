// Host-side event lists: an input list the plug-in reads (kept in time order, each event
// owned as a copy) and an output list that copies everything the plug-in pushes.
#pragma once

#include "trellis/clap/abi/clap.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace clapHost {

// One event stored with 8-byte alignment, as the CLAP structs need.
class OwnedEvent {
public:
  explicit OwnedEvent(const clap_event_header_t& event);
  const clap_event_header_t* header() const {
    return reinterpret_cast<const clap_event_header_t*>(words_.data());
  }

private:
  std::vector<uint64_t> words_;
};

class InputEvents {
public:
  InputEvents();
  InputEvents(const InputEvents&) = delete;
  InputEvents& operator=(const InputEvents&) = delete;

  const clap_input_events_t* clap() const { return &list_; }

  // Copies the event (header.size bytes) after every event with the same or an earlier time.
  void push(const clap_event_header_t& event);
  // Off: push appends whatever the time, to model a host that breaks the time order.
  void setKeepsTimeOrder(bool keep) { keepsTimeOrder_ = keep; }

  void paramValue(uint32_t time, clap_id paramId, double value, void* cookie = nullptr);
  void paramMod(uint32_t time, clap_id paramId, double amount, void* cookie = nullptr);
  void gesture(uint32_t time, clap_id paramId, bool begin);
  void note(uint32_t time, uint16_t type, int16_t key, double velocity, int16_t channel = 0);
  void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);

  std::size_t size() const { return events_.size(); }
  const clap_event_header_t* at(std::size_t index) const { return events_[index].header(); }
  void clear() { events_.clear(); }

private:
  clap_input_events_t list_{};
  std::vector<OwnedEvent> events_;
  bool keepsTimeOrder_ = true;
};

class OutputEvents {
public:
  OutputEvents();
  OutputEvents(const OutputEvents&) = delete;
  OutputEvents& operator=(const OutputEvents&) = delete;

  const clap_output_events_t* clap() const { return &list_; }

  // try_push accepts this many events in total and refuses the rest (0: refuse all).
  void setAcceptLimit(std::size_t limit) { acceptLimit_ = limit; }
  void acceptAll() { acceptLimit_ = std::numeric_limits<std::size_t>::max(); }

  std::size_t size() const { return events_.size(); }
  std::size_t refusedCount() const { return refused_; }
  const clap_event_header_t* at(std::size_t index) const { return events_[index].header(); }
  // The event as a concrete struct, or null when its type or size does not match.
  template <class Event>
  const Event* as(std::size_t index, uint16_t type) const {
    const clap_event_header_t* h = at(index);
    if (h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != type || h->size < sizeof(Event))
      return nullptr;
    return reinterpret_cast<const Event*>(h);
  }
  // Core events of one type, in push order.
  std::vector<const clap_event_header_t*> ofType(uint16_t type) const;
  void clear() {
    events_.clear();
    refused_ = 0;
  }

private:
  clap_output_events_t list_{};
  std::vector<OwnedEvent> events_;
  std::size_t acceptLimit_ = std::numeric_limits<std::size_t>::max();
  std::size_t refused_ = 0;
};

// A transport event for clap_process.transport: tempo and time signature always set,
// beat and second timelines derived from songPosBeats at that tempo.
clap_event_transport_t makeTransport(double tempoBpm, bool playing, double songPosBeats = 0.0,
                                     uint16_t timeSignatureNumerator = 4, uint16_t timeSignatureDenominator = 4);

}  // namespace clapHost
