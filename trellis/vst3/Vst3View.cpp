#include "trellis/vst3/Vst3View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/linux/IGfxX11.h"
#include "trellis/clap/IClapPlugin.h"

namespace trellis::vst3 {

namespace {
// How often the host's run loop lets the view hand the editor's reports on
// while the editor runs on its own display timer; an editor on the run loop
// ticks at its frame rate instead.
constexpr TimerInterval kHandOverMs = 20;
}  // namespace

#define TRELLIS_VIEW_UNKNOWN(I)                                                                          \
  [](I* self, const char* iid, void** obj) noexcept -> tresult { return From(self)->QueryInterface(iid, obj); }, \
      [](I* self) noexcept -> uint32_t { return From(self)->AddRef(); },                                    \
      [](I* self) noexcept -> uint32_t { return From(self)->Release(); }

const IPlugViewVtbl View::sView = {
    TRELLIS_VIEW_UNKNOWN(IPlugView),
    [](IPlugView*, FIDString type) noexcept -> tresult {
      return type && !std::strcmp(type, kPlatformTypeX11EmbedWindowID) ? kResultTrue : kResultFalse;
    },
    [](IPlugView* self, void* parent, FIDString type) noexcept -> tresult {
      return From(self)->Attached(parent, type);
    },
    [](IPlugView* self) noexcept -> tresult { return From(self)->Removed(); },
    [](IPlugView*, float) noexcept -> tresult { return kResultFalse; },
    // Keys reach the editor's own window from the X server.
    [](IPlugView*, char16_t, int16_t, int16_t) noexcept -> tresult { return kResultFalse; },
    [](IPlugView*, char16_t, int16_t, int16_t) noexcept -> tresult { return kResultFalse; },
    [](IPlugView* self, ViewRect* rect) noexcept -> tresult { return From(self)->GetSize(rect); },
    [](IPlugView* self, ViewRect* rect) noexcept -> tresult { return From(self)->OnSize(rect); },
    [](IPlugView*, TBool) noexcept -> tresult { return kResultOk; },
    [](IPlugView* self, IPlugFrame* frame) noexcept -> tresult { return From(self)->SetFrame(frame); },
    // The host may resize the editor as its corner does: onSize takes any
    // size checkSizeConstraint gives, at the editor's aspect and within its
    // limits.
    [](IPlugView* self) noexcept -> tresult {
      View* view = From(self);
      return !view->mInstanceGone && view->mGui->adjust_size ? kResultTrue : kResultFalse;
    },
    [](IPlugView* self, ViewRect* rect) noexcept -> tresult { return From(self)->CheckSizeConstraint(rect); },
};

const IPlugViewContentScaleSupportVtbl View::sScale = {
    TRELLIS_VIEW_UNKNOWN(IPlugViewContentScaleSupport),
    [](IPlugViewContentScaleSupport* self, ScaleFactor factor) noexcept -> tresult {
      return From(self)->SetContentScale(factor);
    },
};

const ITimerHandlerVtbl View::sTimer = {
    TRELLIS_VIEW_UNKNOWN(ITimerHandler),
    [](ITimerHandler* self) noexcept { From(self)->OnTimer(); },
};

const IEventHandlerVtbl View::sEvents = {
    TRELLIS_VIEW_UNKNOWN(IEventHandler),
    [](IEventHandler* self, FileDescriptor) noexcept { From(self)->OnConnectionReadable(); },
};

#undef TRELLIS_VIEW_UNKNOWN

IPlugView* View::Create(ViewOwner& owner, IClapPlugin& plugin) noexcept {
  const clap_plugin* clap = plugin.clapPlugin();
  const auto* gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
  // One editor per instance: a second view waits until the first is gone.
  if (!gui || plugin.GetEditorHostLink()) return nullptr;
  View* view = new (std::nothrow) View(owner, plugin);
  if (!view) return nullptr;
  if (!view->mCreated) {
    view->Release();
    return nullptr;
  }
  return &view->mView.iface;
}

View::View(ViewOwner& owner, IClapPlugin& plugin) : mOwner(owner), mPlugin(plugin) {
  mView = {{&sView}, this};
  mScale = {{&sScale}, this};
  mTimer = {{&sTimer}, this};
  mEvents = {{&sEvents}, this};
  mOwner.RetainOwner();
  mClap = plugin.clapPlugin();
  mGui = static_cast<const clap_plugin_gui*>(mClap->get_extension(mClap, CLAP_EXT_GUI));
  mGestureOpen.assign(static_cast<size_t>(plugin.NParams()), false);
  plugin.SetEditorHostLink(this);
  mCreated = mGui->create(mClap, CLAP_WINDOW_API_X11, false);
  if (mCreated)
    mOwner.ViewOpened(this);
  else
    plugin.SetEditorHostLink(nullptr);
}

View::~View() {
  CloseEditor();
  SetFrame(nullptr);
  mOwner.ReleaseOwner();
}

tresult View::QueryInterface(const char* iid, void** obj) noexcept {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!iid) return kNoInterface;
  if (kFUnknownIid.Matches(iid) || kIPlugViewIid.Matches(iid))
    *obj = &mView.iface;
  else if (kIPlugViewContentScaleSupportIid.Matches(iid))
    *obj = &mScale.iface;
  else if (kITimerHandlerIid.Matches(iid))
    *obj = &mTimer.iface;
  else if (kIEventHandlerIid.Matches(iid))
    *obj = &mEvents.iface;
  if (!*obj) return kNoInterface;
  AddRef();
  return kResultOk;
}

uint32_t View::Release() noexcept {
  const uint32_t left = --mRefs;
  if (left == 0) delete this;
  return left;
}

void View::CloseEditor() noexcept {
  UnregisterTimer();
  if (mCreated) {
    // The window first: its display thread is the main source of reports.
    // A window on the run loop leaves it (Detach) as it closes.
    mGui->destroy(mClap);
    mCreated = false;
    HandToHost();
    // A control still held when the editor goes is let go.
    if (IComponentHandler* handler = mOwner.Handler())
      for (size_t i = 0; i < mGestureOpen.size(); ++i)
        if (mGestureOpen[i]) handler->vtbl->endEdit(handler, static_cast<ParamID>(i));
    mGestureOpen.assign(mGestureOpen.size(), false);
    mPlugin.SetEditorHostLink(nullptr);
    mOwner.ViewClosed();
  }
  mAttached = false;
}

void View::InstanceGone() noexcept {
  CloseEditor();
  mInstanceGone = true;
}

tresult View::Attached(void* parent, FIDString type) noexcept {
  if (mInstanceGone) return kResultFalse;
  if (!parent || !type || std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0) return kResultFalse;
  if (!mCreated || mAttached) return kResultFalse;
  if (mPendingWidth && mPendingHeight) mGui->set_size(mClap, mPendingWidth, mPendingHeight);
  // A host may offer its run loop only once it has made the editor's window.
  if (!mRunLoop) QueryRunLoop();
  clap_window window{CLAP_WINDOW_API_X11, {}};
  window.x11 = reinterpret_cast<uintptr_t>(parent);
  {
    // The window opens inside set_parent; it asks this view (Attach) whether
    // the host's run loop will drive it.
    gfx::HostEventLoopScope runLoop(mRunLoop ? this : nullptr);
    if (!mGui->set_parent(mClap, &window) || !mGui->show(mClap)) return kResultFalse;
  }
  mAttached = true;
  if (mRunLoop && !mTimerRegistered) RegisterTimer(kHandOverMs);
  return kResultOk;
}

tresult View::Removed() noexcept {
  if (!mAttached) return kResultFalse;
  CloseEditor();
  return kResultOk;
}

tresult View::GetSize(ViewRect* rect) noexcept {
  if (!rect) return kInvalidArgument;
  if (mInstanceGone) return kResultFalse;
  uint32_t w = 0, h = 0;
  if (!mCreated || !mGui->get_size(mClap, &w, &h)) return kResultFalse;
  *rect = ViewRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return kResultOk;
}

tresult View::OnSize(ViewRect* rect) noexcept {
  if (!rect || !mCreated) return kInvalidArgument;
  const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0) return kInvalidArgument;
  uint32_t width = static_cast<uint32_t>(w), height = static_cast<uint32_t>(h);
  if (!mAttached) {
    mPendingWidth = width;
    mPendingHeight = height;
    return kResultOk;
  }
  if (mGui->adjust_size) mGui->adjust_size(mClap, &width, &height);
  return mGui->set_size(mClap, width, height) ? kResultOk : kResultFalse;
}

tresult View::CheckSizeConstraint(ViewRect* rect) noexcept {
  if (!rect || !mCreated) return kInvalidArgument;
  uint32_t w = static_cast<uint32_t>(std::max(1, rect->right - rect->left));
  uint32_t h = static_cast<uint32_t>(std::max(1, rect->bottom - rect->top));
  // The editor keeps its aspect: the largest size of its shape inside the
  // host's rectangle, then within its limits.
  uint32_t currentW = 0, currentH = 0;
  if (!mGui->get_size(mClap, &currentW, &currentH) || currentW == 0 || currentH == 0) return kResultFalse;
  const double scale = std::min(double(w) / currentW, double(h) / currentH);
  w = static_cast<uint32_t>(std::max(1.0, std::round(currentW * scale)));
  h = static_cast<uint32_t>(std::max(1.0, std::round(currentH * scale)));
  if (!mGui->adjust_size || !mGui->adjust_size(mClap, &w, &h)) return kResultFalse;
  rect->right = rect->left + static_cast<int32_t>(w);
  rect->bottom = rect->top + static_cast<int32_t>(h);
  return kResultTrue;
}

tresult View::SetFrame(IPlugFrame* frame) noexcept {
  if (frame == mFrame) return kResultOk;
  // An open editor on the old run loop goes on on its own display timer,
  // until the new frame's run loop (if any) takes it.
  gfx::IGfxX11* window = mWindow;
  if (window) window->DriveFrom(nullptr);
  UnregisterTimer();
  if (mRunLoop) mRunLoop->vtbl->release(mRunLoop);
  mRunLoop = nullptr;
  if (mFrame) mFrame->vtbl->release(mFrame);
  mFrame = frame;
  if (!frame) return kResultOk;
  frame->vtbl->addRef(frame);
  QueryRunLoop();
  if (mRunLoop && mAttached) {
    if (!window) window = dynamic_cast<gfx::IGfxX11*>(mPlugin.GetUI());
    if (window) window->DriveFrom(this);
    if (!mTimerRegistered) RegisterTimer(kHandOverMs);
  }
  return kResultOk;
}

void View::QueryRunLoop() noexcept {
  void* loop = nullptr;
  if (mFrame &&
      mFrame->vtbl->queryInterface(mFrame, reinterpret_cast<const char*>(kIRunLoopIid.bytes), &loop) == kResultOk)
    mRunLoop = static_cast<IRunLoop*>(loop);
}

bool View::RegisterTimer(TimerInterval ms) noexcept {
  UnregisterTimer();
  mTimerRegistered = mRunLoop && mRunLoop->vtbl->registerTimer(mRunLoop, &mTimer.iface, ms) == kResultOk;
  return mTimerRegistered;
}

void View::UnregisterTimer() noexcept {
  if (mTimerRegistered && mRunLoop) mRunLoop->vtbl->unregisterTimer(mRunLoop, &mTimer.iface);
  mTimerRegistered = false;
}

bool View::Attach(gfx::IGfxX11& window) {
  const int fd = window.ConnectionFd();
  if (!mRunLoop || fd < 0) return false;
  mEventsRegistered = mRunLoop->vtbl->registerEventHandler(mRunLoop, &mEvents.iface, fd) == kResultOk;
  // Both or neither: input without frames, or frames without input, is no editor.
  if (!mEventsRegistered || !RegisterTimer(window.TickPeriodMs())) {
    Detach(window);
    return false;
  }
  mWindow = &window;
  return true;
}

void View::Detach(gfx::IGfxX11&) {
  if (mEventsRegistered && mRunLoop) mRunLoop->vtbl->unregisterEventHandler(mRunLoop, &mEvents.iface);
  mEventsRegistered = false;
  UnregisterTimer();
  mWindow = nullptr;
}

void View::OnTimer() noexcept {
  // The frame first, so that what it took from the mouse goes to the host in
  // the same tick; then the owner's main-thread work (a preset load the
  // editor queued) and this view's reports.
  if (mWindow) mWindow->Tick();
  mOwner.ServiceMainThread();
}

void View::OnConnectionReadable() noexcept {
  if (mWindow) mWindow->ProcessPendingEvents();
  mOwner.ServiceMainThread();
}

tresult View::SetContentScale(ScaleFactor factor) noexcept {
  if (mInstanceGone) return kResultFalse;
  if (!std::isfinite(factor) || factor <= 0.f || !mCreated) return kInvalidArgument;
  return mGui->set_scale(mClap, static_cast<double>(factor)) ? kResultOk : kResultFalse;
}

// --- editor to host ---

void View::BeginParamGesture(int paramIdx) { mMessages.Push({Message::kBegin, paramIdx, 0.0}); }

void View::ParamValueChanged(int paramIdx, double normalizedValue) {
  mMessages.Push({Message::kValue, paramIdx, normalizedValue});
}

void View::EndParamGesture(int paramIdx) { mMessages.Push({Message::kEnd, paramIdx, 0.0}); }

void View::AllParamsChanged() { mAllParamsChanged.store(true, std::memory_order_release); }

void View::RequestEditorSize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) return;
  mRequestedSize.store(uint64_t(uint32_t(widthPx)) << 32 | uint32_t(heightPx), std::memory_order_release);
}

void View::HandToHost() noexcept {
  IComponentHandler* handler = mOwner.Handler();
  const auto valid = [&](int idx) { return idx >= 0 && idx < static_cast<int>(mGestureOpen.size()); };
  Message m;
  while (mMessages.Pop(m)) {
    if (!valid(m.paramIdx) || !handler) continue;
    const auto id = static_cast<ParamID>(m.paramIdx);
    std::vector<bool>::reference open = mGestureOpen[static_cast<size_t>(m.paramIdx)];
    switch (m.kind) {
      case Message::kBegin:
        if (!open) handler->vtbl->beginEdit(handler, id);
        open = true;
        break;
      case Message::kValue: {
        // A value outside a gesture (a wheel step, a typed value) is a
        // gesture of its own, so a host writing automation records it.
        const IParam* param = mPlugin.GetParam(m.paramIdx);
        const double value = mOwner.NormalizedOf(m.paramIdx, param->FromNormalized(m.normalized));
        if (!open) handler->vtbl->beginEdit(handler, id);
        handler->vtbl->performEdit(handler, id, value);
        if (!open) handler->vtbl->endEdit(handler, id);
        break;
      }
      case Message::kEnd:
        if (open) handler->vtbl->endEdit(handler, id);
        open = false;
        break;
    }
  }
  if (mAllParamsChanged.exchange(false, std::memory_order_acquire) && handler)
    handler->vtbl->restartComponent(handler, kParamValuesChanged);
  if (const uint64_t size = mRequestedSize.exchange(0, std::memory_order_acq_rel); size && mFrame) {
    ViewRect rect{0, 0, static_cast<int32_t>(size >> 32), static_cast<int32_t>(size & 0xffffffffu)};
    // The host resizes its window and calls onSize, which sizes the editor.
    mFrame->vtbl->resizeView(mFrame, &mView.iface, &rect);
  }
}

}  // namespace trellis::vst3
