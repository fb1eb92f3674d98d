// One process call with an event list a host could send, well-formed or not:
// every core event type plus unknown ones, sizes that lie (short or long),
// foreign space ids, parameter ids out of range, NaN, infinities and
// subnormals as values, times out of order or past the block, null entries,
// a block longer than announced, and a transport with any values.
// Each event is stored in memory of exactly its declared size, so reading
// past it is caught. After the call every parameter is finite and in range
// and the (finite) input came out as finite audio.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "tests/fuzz/FuzzInstance.h"

namespace {

constexpr uint32_t kMaxFrames = 128;
constexpr uint32_t kMaxEventBytes = 512;

// A double that is often one a careless host sends.
double TakeValue(fuzz::InputReader& in) {
  switch (in.take<uint8_t>() % 10) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return std::numeric_limits<double>::denorm_min() * (1 + in.take<uint8_t>());
    case 4: return -std::numeric_limits<double>::max();
    case 5: return in.take<uint8_t>() / 255.0;          // a normalised value
    case 6: return static_cast<double>(in.take<int8_t>());  // a switch index, maybe negative
    default: return in.take<double>();                  // any bit pattern
  }
}

struct EventList {
  std::vector<std::unique_ptr<uint8_t[]>> events;  // null: get() answers null
  std::vector<std::unique_ptr<uint8_t[]>> sysexBuffers;
  clap_input_events list{};

  EventList() {
    list.ctx = this;
    list.size = [](const clap_input_events* l) {
      return static_cast<uint32_t>(static_cast<const EventList*>(l->ctx)->events.size());
    };
    list.get = [](const clap_input_events* l, uint32_t i) -> const clap_event_header* {
      const auto& e = static_cast<const EventList*>(l->ctx)->events;
      return i < e.size() ? reinterpret_cast<const clap_event_header*>(e[i].get()) : nullptr;
    };
  }

  void add(fuzz::InputReader& in) {
    const uint8_t kind = in.take<uint8_t>();
    if (kind == 255) {
      events.emplace_back();
      return;
    }
    // The whole event is built in a full-sized scratch struct, then copied
    // into memory of exactly the size the header declares.
    alignas(8) uint8_t full[kMaxEventBytes] = {};
    auto* h = reinterpret_cast<clap_event_header*>(full);
    uint32_t natural = sizeof(clap_event_header);
    switch (kind % 10) {
      case 0: {
        auto* e = reinterpret_cast<clap_event_param_value*>(full);
        h->type = CLAP_EVENT_PARAM_VALUE;
        natural = sizeof(*e);
        e->param_id = in.take<uint8_t>() % 16;
        e->note_id = e->port_index = e->channel = e->key = -1;
        e->value = TakeValue(in);
        break;
      }
      case 1: {
        auto* e = reinterpret_cast<clap_event_param_mod*>(full);
        h->type = CLAP_EVENT_PARAM_MOD;
        natural = sizeof(*e);
        e->param_id = in.take<uint8_t>() % 16;
        const bool global = in.take<uint8_t>() & 1;
        e->note_id = e->port_index = e->channel = e->key = global ? -1 : in.take<int8_t>();
        e->amount = TakeValue(in);
        break;
      }
      case 2:
      case 3: {
        auto* e = reinterpret_cast<clap_event_note*>(full);
        h->type = kind % 10 == 2 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
        natural = sizeof(*e);
        e->note_id = in.take<int32_t>();
        e->port_index = in.take<int16_t>();
        e->channel = in.take<int16_t>();
        e->key = in.take<int16_t>();
        e->velocity = TakeValue(in);
        break;
      }
      case 4: {
        auto* e = reinterpret_cast<clap_event_midi*>(full);
        h->type = CLAP_EVENT_MIDI;
        natural = sizeof(*e);
        e->port_index = in.take<uint16_t>();
        for (uint8_t& b : e->data) b = in.take<uint8_t>();
        break;
      }
      case 5: {
        auto* e = reinterpret_cast<clap_event_midi_sysex*>(full);
        h->type = CLAP_EVENT_MIDI_SYSEX;
        natural = sizeof(*e);
        const uint8_t n = in.take<uint8_t>();
        if (n & 0x80) {  // a null buffer, with or without a size
          e->buffer = nullptr;
          e->size = n & 1 ? 0 : n;
        } else {
          auto bytes = in.bytes(n);
          sysexBuffers.emplace_back(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
          if (!bytes.empty()) std::memcpy(sysexBuffers.back().get(), bytes.data(), bytes.size());
          e->buffer = sysexBuffers.back().get();
          e->size = static_cast<uint32_t>(bytes.size());
        }
        break;
      }
      case 6: {
        auto* e = reinterpret_cast<clap_event_param_gesture*>(full);
        h->type = in.take<uint8_t>() & 1 ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
        natural = sizeof(*e);
        e->param_id = in.take<uint8_t>() % 16;
        break;
      }
      case 7: {
        auto* e = reinterpret_cast<clap_event_transport*>(full);
        h->type = CLAP_EVENT_TRANSPORT;
        natural = sizeof(*e);
        e->flags = in.take<uint32_t>();
        e->tempo = TakeValue(in);
        e->tempo_inc = TakeValue(in);
        e->song_pos_beats = in.take<int64_t>();
        e->song_pos_seconds = in.take<int64_t>();
        e->tsig_num = in.take<uint16_t>();
        e->tsig_denom = in.take<uint16_t>();
        break;
      }
      default: {  // any type, any bytes
        h->type = in.take<uint16_t>();
        // A SysEx event carries a pointer the host vouches for; random bytes
        // there are no event a host can send, only a wild pointer.
        if (h->type == CLAP_EVENT_MIDI_SYSEX) h->type = 0xffff;
        natural = sizeof(clap_event_header) + in.take<uint8_t>();
        auto body = in.bytes(natural - sizeof(clap_event_header));
        if (!body.empty()) std::memcpy(full + sizeof(clap_event_header), body.data(), body.size());
        break;
      }
    }
    const uint8_t shape = in.take<uint8_t>();
    h->time = shape & 0x80 ? in.take<uint32_t>() : in.take<uint8_t>();
    h->space_id = shape & 0x40 ? in.take<uint16_t>() : CLAP_CORE_EVENT_SPACE_ID;
    h->flags = shape & 0x20 ? in.take<uint32_t>() : 0;
    // A size that lies: shorter than the type needs (even shorter than a
    // header, which a plug-in must still survive) or longer.
    h->size = shape & 0x10 ? std::min<uint32_t>(in.take<uint16_t>() % (kMaxEventBytes + 1), kMaxEventBytes) : natural;
    const size_t stored = std::max<size_t>(h->size, sizeof(clap_event_header));
    events.emplace_back(new uint8_t[stored]);
    std::memcpy(events.back().get(), full, stored);
  }
};

struct Processor {
  fuzz::FuzzInstance instance;
  Processor() {
    const clap_plugin* p = instance.clap();
    FUZZ_CHECK(p->activate(p, 48000.0, 1, kMaxFrames), "the instance did not activate");
    clapHost::AudioThreadScope audio(instance.host());
    FUZZ_CHECK(p->start_processing(p), "the instance did not start processing");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Processor processor;
  fuzz::FuzzInstance& instance = processor.instance;
  const clap_plugin* plugin = instance.clap();
  instance.restoreDefaults();

  fuzz::InputReader in(data, size);
  const uint32_t frames = in.take<uint8_t>() * 2u;  // up to twice the block size announced
  const uint8_t setup = in.take<uint8_t>();
  const bool use64 = setup & 1;
  clapHost::AudioBuffers buffers({2, 2}, {2}, frames, use64 ? clapHost::SampleSize::Float64 : clapHost::SampleSize::Float32);
  for (uint32_t port = 0; port < 2; ++port)
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i)
        buffers.setInput(port, c, i, 0.9 * std::sin(0.05 * (i + 1) * (c + 1 + port)));
  buffers.fillOutputs(std::numeric_limits<double>::quiet_NaN());

  std::unique_ptr<clap_event_transport> transport;
  if (setup & 2) {
    transport = std::make_unique<clap_event_transport>();
    auto bytes = in.bytes(sizeof(clap_event_transport));
    std::memcpy(transport.get(), bytes.data(), bytes.size());
    transport->header.size = sizeof(clap_event_transport);
    transport->header.type = CLAP_EVENT_TRANSPORT;
  }

  EventList events;
  while (!in.empty() && events.events.size() < 256) events.add(in);
  clapHost::OutputEvents out;

  clap_process process{};
  process.steady_time = -1;
  process.frames_count = frames;
  process.transport = transport.get();
  process.audio_inputs = buffers.inputs();
  process.audio_inputs_count = buffers.inputCount();
  process.audio_outputs = buffers.outputs();
  process.audio_outputs_count = buffers.outputCount();
  process.in_events = &events.list;
  process.out_events = out.clap();

  clap_process_status status;
  {
    clapHost::AudioThreadScope audio(instance.host());
    plugin->reset(plugin);
    status = plugin->process(plugin, &process);
  }
  FUZZ_CHECK(status != CLAP_PROCESS_ERROR, "a well-formed process call failed");
  instance.checkValuesInRange("an event list");
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < frames; ++i)
      FUZZ_CHECK(std::isfinite(buffers.output(0, c, i)), "an event list made the output non-finite");
  for (size_t i = 0; i < out.size(); ++i)
    FUZZ_CHECK(out.at(i)->size >= sizeof(clap_event_header), "an output event is shorter than its header");

  return 0;
}
