// The objects a VST3 host hands to a plug-in, as the project's test host
// implements them: a memory stream, the parameter changes of one block, a
// component handler that records what it hears, and the host application.
// Each is reference counted as the interface asks, but owned by the test:
// the count only tells whether the plug-in let go of what it kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "trellis/vst3/abi/Vst3.h"

namespace vst3Host {

using namespace trellis::vst3;

// An IBStream over bytes in memory: reads from and writes at one position.
class MemoryStream {
 public:
  MemoryStream();
  explicit MemoryStream(std::vector<uint8_t> bytes);
  IBStream* get() { return &face_.iface; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  int64_t position() const { return position_; }
  void rewind() { position_ = 0; }
  uint32_t references() const { return refs_; }
  // Reads hand out at most this many bytes per call (a host that streams in pieces).
  int32_t readPiece = 1 << 30;

 private:
  struct Face {
    IBStream iface;
    MemoryStream* self;
  };
  static MemoryStream* from(IBStream* s) { return reinterpret_cast<Face*>(s)->self; }
  static const IBStreamVtbl kTable;
  Face face_;
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
  std::atomic<uint32_t> refs_{1};
};

// The parameter changes of one block: queues of (offset, normalized value)
// points, filled by the test before the process call.
class ParameterChanges {
 public:
  ParameterChanges();
  IParameterChanges* get() { return &face_.iface; }
  // Empties every queue; their storage stays for the next block, so a
  // test that counts allocations counts only the plug-in's.
  void clear();
  // Appends a point to the parameter's queue (created on first use).
  void add(ParamID id, int32_t offset, double value);
  bool empty() const { return used_ == 0; }

 private:
  struct Queue {
    struct Face {
      IParamValueQueue iface;
      Queue* self;
    } face;
    ParamID id;
    std::vector<std::pair<int32_t, double>> points;
  };
  struct Face {
    IParameterChanges iface;
    ParameterChanges* self;
  };
  static const IParameterChangesVtbl kTable;
  static const IParamValueQueueVtbl kQueueTable;
  Face face_;
  std::vector<Queue> queues_;
  size_t used_ = 0;
};

// What the plug-in told the host through IComponentHandler, in order.
class ComponentHandler {
 public:
  struct Call {
    std::string what;  // "begin", "perform", "end", "restart"
    ParamID id;
    double value;  // performEdit's value, restartComponent's flags
  };
  ComponentHandler();
  IComponentHandler* get() { return &face_.iface; }
  std::vector<Call> calls;
  uint32_t references() const { return refs_; }

 private:
  struct Face {
    IComponentHandler iface;
    ComponentHandler* self;
  };
  static const IComponentHandlerVtbl kTable;
  Face face_;
  std::atomic<uint32_t> refs_{1};
};

// The host context: a name, and nothing created on request.
class HostApplication {
 public:
  HostApplication();
  FUnknown* get() { return reinterpret_cast<FUnknown*>(&face_.iface); }
  uint32_t references() const { return refs_; }

 private:
  struct Face {
    IHostApplication iface;
    HostApplication* self;
  };
  static const IHostApplicationVtbl kTable;
  Face face_;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace vst3Host
