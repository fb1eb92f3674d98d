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
      self->resizeRequests.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
      // A host resizes its window, then tells the view.
      ViewRect size = *rect;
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
      SelfOf<LoopFace>(l)->handlers_.emplace_back(handler, fd);
      return kResultTrue;
    },
    [](IRunLoop* l, IEventHandler* handler) -> tresult {
      auto& handlers = SelfOf<LoopFace>(l)->handlers_;
      const auto before = handlers.size();
      handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.first == handler; }),
                     handlers.end());
      return handlers.size() < before ? kResultTrue : kResultFalse;
    },
    [](IRunLoop* l, ITimerHandler* handler, TimerInterval) -> tresult {
      if (!handler) return kInvalidArgument;
      SelfOf<LoopFace>(l)->timers_.push_back(handler);
      return kResultTrue;
    },
    [](IRunLoop* l, ITimerHandler* handler) -> tresult {
      auto& timers = SelfOf<LoopFace>(l)->timers_;
      const auto before = timers.size();
      timers.erase(std::remove(timers.begin(), timers.end(), handler), timers.end());
      return timers.size() < before ? kResultTrue : kResultFalse;
    },
};

PlugFrame::PlugFrame(bool withRunLoop) : frame_{{&kFrameTable}, this}, loop_{{&kLoopTable}, this}, withRunLoop_(withRunLoop) {}

void PlugFrame::Pump() {
  // Copies: a callback may unregister itself.
  const auto timers = timers_;
  for (ITimerHandler* t : timers) t->vtbl->onTimer(t);
  const auto handlers = handlers_;
  for (const auto& [handler, fd] : handlers) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) handler->vtbl->onFDIsSet(handler, fd);
  }
}

}  // namespace vst3Host
