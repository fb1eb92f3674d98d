/*
 * Implements the frame and its run loop over one PlugFrame. Both Faces point to the same object
 * and share one reference count. The loop keeps its handlers and timers in lists that Turn serves.
 * RunFor and Pump drive Turn, which polls the registered descriptors, calls the handlers whose
 * descriptor is ready and then the timers that are due.
 */
#include "host/vst3/PlugFrame.h"

#include <poll.h>

#include <algorithm>

namespace vst3Host {

namespace {
template <typename Face, typename I>
auto* SelfOf(I* iface) {
  return reinterpret_cast<Face*>(iface)->self;
}
}  // namespace

const IPlugFrameVtbl PlugFrame::kFrameTable = {
    [](IPlugFrame* f, const char* iid, void** obj) -> tresult {
      PlugFrame* self = SelfOf<FrameFace>(f);
      *obj = nullptr;
      // The run loop is reachable only while withRunLoop_ is set. Every successful answer adds one
      // to the shared count.
      if (kFUnknownIid.Matches(iid) || kIPlugFrameIid.Matches(iid)) {
        *obj = f;
      } else if (self->withRunLoop_ && kIRunLoopIid.Matches(iid)) {
        *obj = &self->loop_.iface;
      } else {
        return kNoInterface;
      }
      ++self->refs_;
      return kResultOk;
    },
    [](IPlugFrame* f) -> uint32_t { return ++SelfOf<FrameFace>(f)->refs_; },
    [](IPlugFrame* f) -> uint32_t { return --SelfOf<FrameFace>(f)->refs_; },
    [](IPlugFrame* f, IPlugView* view, ViewRect* rect) -> tresult {
      PlugFrame* self = SelfOf<FrameFace>(f);
      if (!view || !rect) return kInvalidArgument;
      // Records the width and height: a rect from left 10 to right 410 gives a width of 400.
      self->resizeRequests.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
      // A host resizes its window, then tells the view.
      ViewRect size = *rect;
      // The plug-in gets back whatever the view's onSize returns.
      return view->vtbl->onSize(view, &size);
    },
};

const IRunLoopVtbl PlugFrame::kLoopTable = {
    [](IRunLoop* l, const char* iid, void** obj) -> tresult {
      *obj = nullptr;
      if (kFUnknownIid.Matches(iid) || kIRunLoopIid.Matches(iid)) {
        ++SelfOf<LoopFace>(l)->refs_;
        *obj = l;
        return kResultOk;
      }
      return kNoInterface;
    },
    [](IRunLoop* l) -> uint32_t { return ++SelfOf<LoopFace>(l)->refs_; },
    [](IRunLoop* l) -> uint32_t { return --SelfOf<LoopFace>(l)->refs_; },
    [](IRunLoop* l, IEventHandler* handler, FileDescriptor fd) -> tresult {
      if (!handler) return kInvalidArgument;
      // The same handler may be registered more than once, with the same or another descriptor,
      // and each pair is polled.
      SelfOf<LoopFace>(l)->handlers_.emplace_back(handler, fd);
      return kResultTrue;
    },
    [](IRunLoop* l, IEventHandler* handler) -> tresult {
      auto& handlers = SelfOf<LoopFace>(l)->handlers_;
      const auto before = handlers.size();
      // Removes every registration of the handler, and answers kResultFalse when it had none.
      handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.first == handler; }),
                     handlers.end());
      return handlers.size() < before ? kResultTrue : kResultFalse;
    },
    [](IRunLoop* l, ITimerHandler* handler, TimerInterval ms) -> tresult {
      if (!handler) return kInvalidArgument;
      // The first call is due one interval after registration.
      SelfOf<LoopFace>(l)->timers_.push_back({handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
      return kResultTrue;
    },
    [](IRunLoop* l, ITimerHandler* handler) -> tresult {
      auto& timers = SelfOf<LoopFace>(l)->timers_;
      const auto before = timers.size();
      timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; }),
                   timers.end());
      return timers.size() < before ? kResultTrue : kResultFalse;
    },
};

PlugFrame::PlugFrame(bool withRunLoop) : frame_{{&kFrameTable}, this}, loop_{{&kLoopTable}, this}, withRunLoop_(withRunLoop) {}

void PlugFrame::RunFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // Each turn waits at most the time left plus 1 ms. With 2.4 ms left, the truncated 2 ms becomes
  // 3 ms, so the last fraction of a millisecond is slept through instead of spun in zero-length
  // polls.
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
    Turn(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1));
}

void PlugFrame::Turn(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  // The wait ends at the limit or at the earliest timer, whichever comes first.
  auto wake = Clock::now() + limit;
  for (const Timer& t : timers_) wake = std::min(wake, t.due);
  std::vector<pollfd> watched;
  for (const auto& [handler, fd] : handlers_) watched.push_back({fd, POLLIN, 0});
  // The wait is rounded up so poll does not return just before a timer is due; a due time already
  // past gives a zero wait.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
  const int ready = poll(watched.data(), watched.size(), static_cast<int>(std::max<int64_t>(0, wait.count())));

  // Each callback may register or unregister handlers (its own included):
  // the lists are looked up again before every call.
  const auto registeredHandler = [&](IEventHandler* h, int fd) {
    return std::find(handlers_.begin(), handlers_.end(), std::make_pair(h, fd)) != handlers_.end();
  };
  // watched was built from handlers_ in this order, so index i of the copy names the handler of
  // watched[i] even after callbacks change handlers_.
  const auto handlersBefore = handlers_;
  // A timeout or a poll error, where ready is not above 0, skips every handler.
  for (size_t i = 0; ready > 0 && i < watched.size(); ++i) {
    if (!(watched[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
    const auto [handler, fd] = handlersBefore[i];
    if (!registeredHandler(handler, fd)) continue;
    ++handlerCalls;
    handler->vtbl->onFDIsSet(handler, fd);
  }
  const auto now = Clock::now();
  std::vector<ITimerHandler*> due;
  // All due timers are collected and rescheduled before any is called, so a timer registered by a
  // callback waits for a later turn.
  for (Timer& t : timers_) {
    if (t.due > now) continue;
    due.push_back(t.handler);
    // From now, not from when it was due: a late turn does not bunch calls.
    t.due = now + std::chrono::milliseconds(t.interval);
  }
  for (ITimerHandler* handler : due) {
    // A timer unregistered by an earlier onTimer in this same turn is not called.
    if (std::none_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handler == handler; })) continue;
    ++timerCalls;
    handler->vtbl->onTimer(handler);
  }
}

}  // namespace vst3Host
