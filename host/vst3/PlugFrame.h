// The host side of an editor view: the frame a view asks to resize it, and
// the host's Linux run loop reached through it, whose timers and descriptor
// handlers the test runs on its own (main) thread when it pumps.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "trellis/vst3/abi/Vst3.h"

namespace vst3Host {

using namespace trellis::vst3;

class PlugFrame {
 public:
  // `withRunLoop` false: a host that offers no run loop.
  explicit PlugFrame(bool withRunLoop = true);
  IPlugFrame* get() { return &frame_.iface; }

  // Runs every registered timer once and every handler whose descriptor is
  // readable.
  void Pump();
  size_t timerCount() const { return timers_.size(); }
  size_t handlerCount() const { return handlers_.size(); }
  uint32_t references() const { return refs_; }
  // The sizes the view asked for; each was applied through onSize.
  std::vector<std::pair<int, int>> resizeRequests;

 private:
  struct FrameFace {
    IPlugFrame iface;
    PlugFrame* self;
  };
  struct LoopFace {
    IRunLoop iface;
    PlugFrame* self;
  };
  static const IPlugFrameVtbl kFrameTable;
  static const IRunLoopVtbl kLoopTable;
  FrameFace frame_;
  LoopFace loop_;
  bool withRunLoop_;
  std::vector<ITimerHandler*> timers_;
  std::vector<std::pair<IEventHandler*, int>> handlers_;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace vst3Host
