// The editor window on X11: a child of the host's window with its own display
// connection, a display timer that pumps events and draws dirty frames, and the
// platform services controls use (cursors, clipboard, file drops, opening URLs).
// The cairo surface is drawn on the CPU, so it goes to the window as an X image,
// only the rectangles a frame changed: an OpenGL context would add nothing but a
// copy, and with a software GL driver tens of megabytes that stay loaded.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "gfx/IGfxBackend.h"
#include "trellis/Timer.h"

union _XEvent;

namespace trellis::gfx {

class IGfxX11 : public IGfxBackend {
 public:
  IGfxX11(IGfxContextDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGfxX11() override;

  // Main thread. Returns the X window (as a pointer-sized handle) or null when no
  // display, true-colour visual or window could be had. `parent` is an X
  // window id; null makes a top-level window.
  void* OpenWindow(void* parent) override;
  // Main thread. Stops the display timer before taking the window lock.
  void CloseWindow() override;
  void* GetWindow() override;
  bool WindowIsOpen() override;

  // Any thread; each takes the window lock.
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  ECursor SetMouseCursor(ECursor cursor = kCursorArrow) override;
  bool GetTextFromClipboard(std::string& text) override;
  bool SetTextInClipboard(const char* text) override;
  bool OpenURL(const char* url) override;
  bool RevealPathInExplorerOrFinder(const char* path, bool select = false);
  const char* GetPlatformAPIStr() override { return "X11"; }
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  void PlatformResize(bool parentHasResized) override;
  void ReleaseMouseCapture() override;
  // Under the window's lock: the display timer may be drawing into the surface.
  void DrawResize() override;

  // The window lock: the display timer holds it while it handles events and
  // draws. Other threads that touch controls (value pushes) may take it too.
  std::unique_lock<std::recursive_mutex> LockWindow() const override;

  // Display timer thread (public for tests that drive a tick themselves).
  void OnDisplayTimer();

 private:
  struct State;

  void StartDisplayTimer();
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
  // Puts the regions the frame drew on screen.
  void Present();
  float PointScale() const;

  std::unique_ptr<Timer> mTimer;
  std::unique_ptr<State> mState;
};

}  // namespace trellis::gfx
