// The host side of an editor view: the frame a view asks to resize it, and
// the host's Linux run loop reached through it. The loop runs on the test's
// own (main) thread while the test waits in it, as a host's GUI loop does:
// it sleeps in poll() on the registered descriptors until one is readable or
// a timer is due, and calls the handlers and timers from there.
#pragma once

#include <atomic>
#include <chrono>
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
  // Whether the frame answers for its run loop from now on: a host may offer
  // it only once it has made the editor's window.
  void offerRunLoop(bool offer) { withRunLoop_ = offer; }

  // One turn without waiting: the handlers whose descriptor is readable,
  // then the timers that are due.
  void Pump() { Turn(std::chrono::milliseconds(0)); }
  // Turns the loop for `duration`, sleeping in between.
  void RunFor(std::chrono::milliseconds duration);
  size_t timerCount() const { return timers_.size(); }
  size_t handlerCount() const { return handlers_.size(); }
  // The interval the n-th registered timer asked for.
  uint64_t timerInterval(size_t n) const { return timers_.at(n).interval; }
  // The descriptor the n-th handler watches.
  int handlerFd(size_t n) const { return handlers_.at(n).second; }
  // Calls made so far: onTimer, and onFDIsSet.
  uint64_t timerCalls = 0, handlerCalls = 0;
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
  struct Timer {
    ITimerHandler* handler;
    uint64_t interval;  // ms
    std::chrono::steady_clock::time_point due;
  };
  // Waits up to `limit` for a readable descriptor or a due timer, and
  // serves what is ready.
  void Turn(std::chrono::milliseconds limit);
  bool withRunLoop_;
  std::vector<Timer> timers_;
  std::vector<std::pair<IEventHandler*, int>> handlers_;
  std::atomic<uint32_t> refs_{1};
};

}  // namespace vst3Host
