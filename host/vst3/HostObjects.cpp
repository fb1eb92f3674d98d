/*
 * Implements the host objects as C-style vtables. Each object embeds a Face whose first member is
 * the interface and whose second points back to the C++ object, so every vtable entry casts the
 * interface pointer to its Face and reaches the object. The stream, the handler and the
 * application count references. The parameter changes and their queues answer 1 to both addRef and
 * release, and hand out no interface.
 */
#include "host/vst3/HostObjects.h"

#include <algorithm>
#include <cstring>

#include "host/vst3/Text.h"

namespace vst3Host {

namespace {

// This works only because each Face puts the interface first, so the interface's address is the
// Face's address.
template <typename Face>
auto* SelfOf(void* iface) {
  return reinterpret_cast<Face*>(iface)->self;
}

}  // namespace

// --- MemoryStream ---

const IBStreamVtbl MemoryStream::kTable = {
    [](IBStream* s, const char* iid, void** obj) -> tresult {
      *obj = nullptr;
      // Both the base id and the stream's own id give back the same pointer, with one reference
      // added for the caller to release.
      if (kFUnknownIid.Matches(iid) || kIBStreamIid.Matches(iid)) {
        ++from(s)->refs_;
        *obj = s;
        return kResultOk;
      }
      return kNoInterface;
    },
    [](IBStream* s) -> uint32_t { return ++from(s)->refs_; },
    [](IBStream* s) -> uint32_t { return --from(s)->refs_; },
    [](IBStream* s, void* buffer, int32_t numBytes, int32_t* numBytesRead) -> tresult {
      // A read hands out the smallest of what is left, what was asked and readPiece. With 10
      // bytes, position 4, readPiece 4 and 8 asked, 4 bytes are read and the position becomes 8. A
      // position at or past the end reads 0 bytes and still succeeds.
      MemoryStream* self = from(s);
      if (numBytes < 0) return kInvalidArgument;
      const int64_t left = static_cast<int64_t>(self->bytes_.size()) - self->position_;
      const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>({left, numBytes, self->readPiece})));
      if (n > 0) std::memcpy(buffer, self->bytes_.data() + self->position_, static_cast<size_t>(n));
      self->position_ += n;
      if (numBytesRead) *numBytesRead = n;
      return kResultOk;
    },
    [](IBStream* s, void* buffer, int32_t numBytes, int32_t* numBytesWritten) -> tresult {
      MemoryStream* self = from(s);
      if (numBytes < 0) return kInvalidArgument;
      // Writing past the end grows the buffer first, so a seek beyond the end followed by a write
      // leaves zero bytes in the gap.
      const size_t end = static_cast<size_t>(self->position_) + static_cast<size_t>(numBytes);
      if (self->bytes_.size() < end) self->bytes_.resize(end);
      std::memcpy(self->bytes_.data() + self->position_, buffer, static_cast<size_t>(numBytes));
      self->position_ = static_cast<int64_t>(end);
      if (numBytesWritten) *numBytesWritten = numBytes;
      return kResultOk;
    },
    [](IBStream* s, int64_t pos, int32_t mode, int64_t* result) -> tresult {
      MemoryStream* self = from(s);
      // Modes other than set and current count from the end. A target below 0 is refused and
      // leaves the position unchanged, while a target past the end is accepted.
      const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? self->position_
                                                                       : static_cast<int64_t>(self->bytes_.size());
      if (base + pos < 0) return kInvalidArgument;
      self->position_ = base + pos;
      if (result) *result = self->position_;
      return kResultOk;
    },
    [](IBStream* s, int64_t* pos) -> tresult {
      if (!pos) return kInvalidArgument;
      *pos = from(s)->position_;
      return kResultOk;
    },
};

MemoryStream::MemoryStream() : face_{{&kTable}, this} {}
MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : face_{{&kTable}, this}, bytes_(std::move(bytes)) {}

// --- ParameterChanges ---

const IParamValueQueueVtbl ParameterChanges::kQueueTable = {
    [](IParamValueQueue*, const char*, void** obj) -> tresult {
      *obj = nullptr;
      // The queue answers no interface, not even its own base.
      return kNoInterface;
    },
    [](IParamValueQueue*) -> uint32_t { return 1; },
    [](IParamValueQueue*) -> uint32_t { return 1; },
    [](IParamValueQueue* q) -> ParamID { return SelfOf<Queue::Face>(q)->id; },
    [](IParamValueQueue* q) -> int32_t { return static_cast<int32_t>(SelfOf<Queue::Face>(q)->points.size()); },
    [](IParamValueQueue* q, int32_t index, int32_t* offset, double* value) -> tresult {
      // Points come back in the order add appended them; their offsets are neither sorted nor
      // checked here.
      const Queue* self = SelfOf<Queue::Face>(q);
      if (index < 0 || index >= static_cast<int32_t>(self->points.size())) return kInvalidArgument;
      *offset = self->points[static_cast<size_t>(index)].first;
      *value = self->points[static_cast<size_t>(index)].second;
      return kResultOk;
    },
    [](IParamValueQueue*, int32_t, double, int32_t*) -> tresult { return kResultFalse; },
};

const IParameterChangesVtbl ParameterChanges::kTable = {
    [](IParameterChanges*, const char*, void** obj) -> tresult {
      *obj = nullptr;
      return kNoInterface;
    },
    [](IParameterChanges*) -> uint32_t { return 1; },
    [](IParameterChanges*) -> uint32_t { return 1; },
    [](IParameterChanges* c) -> int32_t {
      // Only the first used_ queues count. The queues past it keep their storage from earlier
      // blocks but stay hidden.
      return static_cast<int32_t>(SelfOf<ParameterChanges::Face>(c)->used_);
    },
    [](IParameterChanges* c, int32_t index) -> IParamValueQueue* {
      ParameterChanges* self = SelfOf<ParameterChanges::Face>(c);
      if (index < 0 || index >= static_cast<int32_t>(self->used_)) return nullptr;
      return &self->queues_[static_cast<size_t>(index)].face.iface;
    },
    [](IParameterChanges*, const ParamID*, int32_t*) -> IParamValueQueue* { return nullptr; },
};

// Reserving 64 queues means the first 64 parameters of a block never reallocate the vector.
ParameterChanges::ParameterChanges() : face_{{&kTable}, this} { queues_.reserve(64); }

// Queue ids are left as they are; add overwrites the id when it reuses a slot.
void ParameterChanges::clear() {
  for (Queue& q : queues_) q.points.clear();
  used_ = 0;
}

void ParameterChanges::add(ParamID id, int32_t offset, double value) {
  // A linear search over the queues in use gathers every point of one parameter into a single
  // queue.
  for (size_t i = 0; i < used_; ++i) {
    if (queues_[i].id == id) {
      queues_[i].points.emplace_back(offset, value);
      return;
    }
  }
  // A new queue is made only when every stored queue is in use; otherwise the next cleared one is
  // reused along with its storage.
  if (used_ == queues_.size()) {
    queues_.push_back(Queue{{{&kQueueTable}, nullptr}, id, {}});
    queues_.back().points.reserve(512);
    // push_back may move every queue to new storage, so each Face's back pointer is set again to
    // its queue's current address.
    for (Queue& q : queues_) q.face.self = &q;
  }
  Queue& q = queues_[used_++];
  q.id = id;
  q.points.emplace_back(offset, value);
}

// --- ComponentHandler ---

const IComponentHandlerVtbl ComponentHandler::kTable = {
    [](IComponentHandler* h, const char* iid, void** obj) -> tresult {
      *obj = nullptr;
      if (kFUnknownIid.Matches(iid) || kIComponentHandlerIid.Matches(iid)) {
        ++SelfOf<ComponentHandler::Face>(h)->refs_;
        *obj = h;
        return kResultOk;
      }
      return kNoInterface;
    },
    [](IComponentHandler* h) -> uint32_t { return ++SelfOf<ComponentHandler::Face>(h)->refs_; },
    [](IComponentHandler* h) -> uint32_t { return --SelfOf<ComponentHandler::Face>(h)->refs_; },
    [](IComponentHandler* h, ParamID id) -> tresult {
      // begin and end record a value of 0.0, and restart records id 0 with its flags as a double,
      // so calls keeps the plug-in's calls in their original order.
      SelfOf<ComponentHandler::Face>(h)->calls.push_back({"begin", id, 0.0});
      return kResultOk;
    },
    [](IComponentHandler* h, ParamID id, double value) -> tresult {
      SelfOf<ComponentHandler::Face>(h)->calls.push_back({"perform", id, value});
      return kResultOk;
    },
    [](IComponentHandler* h, ParamID id) -> tresult {
      SelfOf<ComponentHandler::Face>(h)->calls.push_back({"end", id, 0.0});
      return kResultOk;
    },
    [](IComponentHandler* h, int32_t flags) -> tresult {
      SelfOf<ComponentHandler::Face>(h)->calls.push_back({"restart", 0, static_cast<double>(flags)});
      return kResultOk;
    },
};

ComponentHandler::ComponentHandler() : face_{{&kTable}, this} {}

// --- HostApplication ---

const IHostApplicationVtbl HostApplication::kTable = {
    [](IHostApplication* h, const char* iid, void** obj) -> tresult {
      *obj = nullptr;
      if (kFUnknownIid.Matches(iid) || kIHostApplicationIid.Matches(iid)) {
        ++SelfOf<HostApplication::Face>(h)->refs_;
        *obj = h;
        return kResultOk;
      }
      return kNoInterface;
    },
    [](IHostApplication* h) -> uint32_t { return ++SelfOf<HostApplication::Face>(h)->refs_; },
    [](IHostApplication* h) -> uint32_t { return --SelfOf<HostApplication::Face>(h)->refs_; },
    [](IHostApplication*, char16_t* name) -> tresult {
      // The name is written into the caller's 128-unit buffer.
      WriteText(name, 128, "Vantor test host");
      return kResultOk;
    },
    [](IHostApplication*, char*, char*, void** obj) -> tresult {
      *obj = nullptr;
      // Nothing is created on request: obj stays null and the answer is false.
      return kResultFalse;
    },
};

HostApplication::HostApplication() : face_{{&kTable}, this} {}

}  // namespace vst3Host
