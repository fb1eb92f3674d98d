// A host's event loop that runs the editor window on the host's own thread
// (a VST3 host's Linux run loop): it watches the window's X connection and
// ticks the window, and the window then starts no display timer thread.
//
// A window learns of the loop as it opens: the code that opens it on behalf
// of such a host holds a HostEventLoopScope around the opening call, so the
// layers in between (the plug-in's GUI functions, the editor delegate) need
// not carry it.
#pragma once

namespace trellis::gfx {

class IGfxX11;

class HostEventLoop {
 public:
  // Main thread, while the window opens or is handed over. The loop calls
  // window.ProcessPendingEvents() whenever window.ConnectionFd() is readable
  // and window.Tick() every window.TickPeriodMs(), both on this thread, until
  // Detach. False when it cannot: the window runs its display timer instead.
  virtual bool Attach(IGfxX11& window) = 0;
  // Main thread: the window closes or goes back to its display timer. No
  // call into the window may follow once this returns.
  virtual void Detach(IGfxX11& window) = 0;

 protected:
  ~HostEventLoop() = default;
};

// While one lives, X11 editor windows opened on this thread are offered to
// its loop. Scopes nest; null offers none.
class HostEventLoopScope {
 public:
  explicit HostEventLoopScope(HostEventLoop* loop) noexcept : mPrevious(sCurrent) { sCurrent = loop; }
  ~HostEventLoopScope() { sCurrent = mPrevious; }
  HostEventLoopScope(const HostEventLoopScope&) = delete;
  HostEventLoopScope& operator=(const HostEventLoopScope&) = delete;

  static HostEventLoop* Current() noexcept { return sCurrent; }

 private:
  inline static thread_local HostEventLoop* sCurrent = nullptr;
  HostEventLoop* mPrevious;
};

}  // namespace trellis::gfx
