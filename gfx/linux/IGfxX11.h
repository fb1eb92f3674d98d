// The editor window on X11: a child of the host's window with its own display
// connection, a display timer that pumps events and draws dirty frames (or,
// for a host that offers its event loop, that loop's callbacks on the host's
// thread instead: see HostEventLoop.h), and
// the platform services controls use (cursors, clipboard, file drops, opening
// URLs). The changed rectangles of the cairo surface go to the window as X
// images, through memory shared with the server (MIT-SHM) where it offers
// that, with plain XPutImage otherwise. Only when the user asks for it
// (VANTOR_EDITOR_GLX=1) is GL loaded and the surface presented through an
// OpenGL texture; without that no GL library is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/IGfxBackend.h"
#include "gfx/linux/HostEventLoop.h"
#include "trellis/Timer.h"

union _XEvent;

namespace trellis::gfx {

class IGfxX11 : public IGfxBackend {
 public:
  IGfxX11(IGfxContextDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGfxX11() override;

  // Main thread. Returns the X window (as a pointer-sized handle) or null when no
  // display, suitable visual or window could be had. `parent` is an X window
  // id; null makes a top-level window.
  void* OpenWindow(void* parent) override;
  // Presents with X images even where GL is asked for; before OpenWindow.
  void ForceImagePresentation() { mForceImagePresentation = true; }
  // Presents with plain XPutImage even where MIT-SHM works (and never with
  // GL); before OpenWindow. For tests of a server without shared memory.
  void ForcePlainImagePresentation() { mForceImagePresentation = mForcePlainImages = true; }
  // How frames reach the window once one has been presented: "glx",
  // "shm-images" or "images"; "" while the window is closed.
  const char* PresentationName() const;
  // Main thread. Stops the display timer (or leaves the host's loop) before
  // taking the window lock.
  void CloseWindow() override;
  void* GetWindow() override;
  bool WindowIsOpen() override;

  // Any thread; each takes the window lock.
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  ECursor SetMouseCursor(ECursor cursor = kCursorArrow) override;
  void SetKeyboardFocus(bool take) override;
  bool GetTextFromClipboard(std::string& text) override;
  bool SetTextInClipboard(const char* text) override;
  bool OpenURL(const char* url) override;
  bool RevealPathInExplorerOrFinder(const char* path, bool select = false);
  const char* GetPlatformAPIStr() override { return "X11"; }
  void ActivateGLContext() override;
  void DeactivateGLContext() override;
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  void PlatformResize(bool parentHasResized) override;
  void ReleaseMouseCapture() override;
  void DrawResize() override;
  void EndFrame() override;
  void OnViewDestroyed() override;

  // The window lock: the display timer (or the host loop's callbacks) holds
  // it while it handles events and draws. Other threads that touch controls
  // (value pushes) may take it too.
  std::unique_lock<std::recursive_mutex> LockWindow() const override;

  // Display timer thread (public for tests that drive a tick themselves).
  void OnDisplayTimer();

  // What a host's event loop drives (HostEventLoop), on the main thread.
  // The X connection to watch for reading; -1 while the window is closed.
  int ConnectionFd() const;
  // Handles the X events that have come (input, exposures, drops, clipboard).
  void ProcessPendingEvents();
  // The display timer's work: the events, then a frame of what changed since
  // the last (values, meters, animations).
  void Tick() { OnDisplayTimer(); }
  // How often Tick is due: the display timer's period at the window's rate.
  uint32_t TickPeriodMs() const;
  // Hands the open window to `loop`, whose Attach agreed, its display timer
  // stopped; with null (or when Attach refuses) the window goes back to its
  // display timer. True when `loop` drives it now.
  bool DriveFrom(HostEventLoop* loop);
  // The loop that drives the window, or null while its display timer does.
  HostEventLoop* DrivingLoop() const { return mHostLoop; }

 private:
  struct State;

  void StartDisplayTimer();
  void StopDisplayTimer();
  // Offers the window to `loop`; the display timer runs when it refuses.
  void RunFrom(HostEventLoop* loop);
  bool PlatformProcessEvents();
  bool HandleXEvent(_XEvent& event);
  void HandleButtonPress(_XEvent& event);
  void HandleKey(_XEvent& event);
  void HandleSelectionRequest(_XEvent& event);
  void HandleXdndMessage(_XEvent& event);
  void HandleXdndSelection(_XEvent& event);
  void FinishXdnd(bool success);
  void RegisterXdndProxyWindows();
  void RestoreParentXdndProperties();
  void UploadFrameToBackBuffer();
  void DrawTextureToBackBuffer();
  // Draws what is dirty and puts it on screen; with the window lock held.
  void DrawDirtyFrame();
  // Puts the drawn frame on screen: only its regions where GL allows that.
  void Present();
  // Puts `regions` (pixels) of the drawn picture on the window.
  void PresentRegions(const std::vector<IRECT>& regions);
  void PresentImages(const std::vector<IRECT>& regions);
  // Puts the exposed parts of the window back from the picture already drawn.
  void PresentExposed();
  float PointScale() const;

  std::unique_ptr<Timer> mTimer;
  // Main thread: the host's loop that drives the window instead of mTimer.
  HostEventLoop* mHostLoop = nullptr;
  std::unique_ptr<State> mState;
  bool mForceImagePresentation = false;
  bool mForcePlainImages = false;
};

}  // namespace trellis::gfx
