// clap.gui: the editor is always an X11 child window of the host's window.
// The host's calls open and close it through the editor delegate; the
// editor's own size changes go back to the host through request_resize.
#include <cmath>
#include <cstring>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

bool IsEmbeddedX11(const char* api, bool isFloating) {
  return !isFloating && api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

}  // namespace

bool IClapPlugin::guiIsApiSupported(const char* api, bool isFloating) noexcept {
  return HasUI() && IsEmbeddedX11(api, isFloating);
}

// The host picks the API.
bool IClapPlugin::guiGetPreferredApi(const char**, bool*) noexcept { return false; }

// Nothing is built until the host hands over a parent window; what an
// opening decodes then stays until destroy, for a hide and show in between.
bool IClapPlugin::guiCreate(const char* api, bool isFloating) noexcept {
  if (!guiIsApiSupported(api, isFloating)) return false;
  HoldEditorResources(true);
  return true;
}

void IClapPlugin::guiDestroy() noexcept {
  if (!HasUI()) return;
  CloseWindow();
  HoldEditorResources(false);
  std::lock_guard lock(mGuiSizeLock);
  mParentWindow = nullptr;
  mWindowOpen = false;
  mHostSizePending = false;
}

bool IClapPlugin::guiSetScale(double scale) noexcept {
  const auto pixelsPerPoint = static_cast<float>(scale);
  // A scale that gives no window at all cannot be applied.
  if (!HasUI() || !std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0.f) return false;
  SetScreenScale(pixelsPerPoint);
  return true;
}

bool IClapPlugin::guiGetSize(uint32_t* width, uint32_t* height) noexcept {
  if (!HasUI() || !width || !height) return false;
  std::lock_guard lock(mGuiSizeLock);
  // X11 sizes are physical pixels. An open editor and a size the host set
  // already are; a closed editor reports the window it will open: its points
  // (the last editor's, else the layout's) times the draw scale (the last
  // editor's, else the remembered one) times the screen scale, rounded as the
  // window rounds them. Recording that size means the window's own report at
  // opening finds it unchanged, so the host is not asked to resize what it
  // has just built.
  if (!mWindowOpen && !mHostSizePending) {
    const bool reopening = GetLastScale() > 0.f && GetLastWidth() > 0 && GetLastHeight() > 0;
    const int widthPt = reopening ? GetLastWidth() : mEditorWidthPt;
    const int heightPt = EditorHeightAtOpening(mEditorHeightPt);
    const float drawScale = reopening ? GetLastScale() : InitialDrawScale();
    const float screenScale = GetScreenScale();
    const auto pixels = [&](int points) { return int(float(int(float(points) * drawScale)) * screenScale); };
    SetEditorSize(pixels(widthPt), pixels(heightPt));
  }
  *width = static_cast<uint32_t>(GetEditorWidth());
  *height = static_cast<uint32_t>(GetEditorHeight());
  return true;
}

bool IClapPlugin::guiCanResize() noexcept { return HasUI() && GetHostResizeEnabled(); }

bool IClapPlugin::guiGetResizeHints(clap_gui_resize_hints*) noexcept { return false; }

bool IClapPlugin::guiAdjustSize(uint32_t* width, uint32_t* height) noexcept {
  if (!HasUI() || !width || !height) return false;
  // Sizes beyond int range are simply very large.
  int w = *width > 0x7fffffffu ? 0x7fffffff : static_cast<int>(*width);
  int h = *height > 0x7fffffffu ? 0x7fffffff : static_cast<int>(*height);
  ConstrainEditorResize(w, h);
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return true;
}

bool IClapPlugin::guiSetSize(uint32_t width, uint32_t height) noexcept {
  if (!HasUI()) return false;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  {
    std::lock_guard lock(mGuiSizeLock);
    const bool same = w == GetEditorWidth() && h == GetEditorHeight();
    // Before the window exists an equal size is still recorded, so that it
    // is applied (and turned into a scale) when the window opens.
    if (same && (mPluginResizing || mWindowOpen)) return true;
    SetEditorSize(w, h);
    if (!mWindowOpen) {
      mHostSizePending = true;
      mPendingHostWidth = w;
      mPendingHostHeight = h;
      return true;
    }
  }
  // Outside the size lock: the resize takes the editor's window lock, whose
  // holder (a corner drag) may be waiting in EditorResize for the size lock.
  OnParentWindowResize(w, h);
  return true;
}

bool IClapPlugin::GUIWindowAttach(void* parentHandle) {
  if (!parentHandle) return false;
  mParentWindow = parentHandle;
  return OpenGUIWindow();
}

bool IClapPlugin::OpenGUIWindow() {
  const bool opened = OpenWindow(mParentWindow) != nullptr;
  int pendingWidth = 0, pendingHeight = 0;
  {
    std::lock_guard lock(mGuiSizeLock);
    mWindowOpen = opened;
    if (!opened) return false;
    if (mHostSizePending) {
      mHostSizePending = false;
      pendingWidth = mPendingHostWidth;
      pendingHeight = mPendingHostHeight;
      SetEditorSize(pendingWidth, pendingHeight);
    }
  }
  if (pendingWidth > 0 && pendingHeight > 0) OnParentWindowResize(pendingWidth, pendingHeight);
  return true;
}

bool IClapPlugin::guiSetParent(const clap_window* window) noexcept {
  if (!HasUI() || !window || !window->api || std::strcmp(window->api, CLAP_WINDOW_API_X11) != 0) return false;
  const auto handle = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
  if (!GUIWindowAttach(handle)) mParentWindow = nullptr;
  return mWindowOpen;
}

bool IClapPlugin::guiSetTransient(const clap_window*) noexcept { return false; }

void IClapPlugin::guiSuggestTitle(const char*) noexcept {}

bool IClapPlugin::guiShow() noexcept {
  if (!HasUI() || !mParentWindow) return false;
  if (mWindowOpen) return true;
  return OpenGUIWindow();
}

bool IClapPlugin::guiHide() noexcept {
  if (!HasUI()) return false;
  // The window is destroyed, not unmapped: a later show rebuilds it in the same parent.
  CloseWindow();
  std::lock_guard lock(mGuiSizeLock);
  mWindowOpen = false;
  return true;
}

bool IClapPlugin::EditorResize(int widthPx, int heightPx) { return AskHostForEditorSize(widthPx, heightPx, false); }

bool IClapPlugin::RequestEditorSizeOrKeep(int widthPx, int heightPx) {
  return AskHostForEditorSize(widthPx, heightPx, true);
}

bool IClapPlugin::AskHostForEditorSize(int widthPx, int heightPx, bool keepWhenRefused) {
  int previousWidth = 0, previousHeight = 0;
  {
    std::lock_guard lock(mGuiSizeLock);
    // The host's size wins when the window opens.
    if (!mWindowOpen && mHostSizePending) return true;
    if (widthPx == GetEditorWidth() && heightPx == GetEditorHeight()) return true;
    previousWidth = GetEditorWidth();
    previousHeight = GetEditorHeight();
    // Stored before asking, so a host that answers at once with set_size of
    // the same size finds nothing to do.
    SetEditorSize(widthPx, heightPx);
    mPluginResizing = true;
  }
  // An LV2 host hears of the size later, from the UI's idle call.
  bool accepted = true;
  if (IEditorHostLink* link = GetEditorHostLink()) {
    link->RequestEditorSize(widthPx, heightPx);
  } else if (const clap_host_gui* gui = hostGui(); gui && gui->request_resize) {
    accepted = gui->request_resize(host(), static_cast<uint32_t>(widthPx), static_cast<uint32_t>(heightPx));
  }
  std::lock_guard lock(mGuiSizeLock);
  mPluginResizing = false;
  // A corner drag goes on whatever the host says (the host's next set_size
  // wins); a request that only stands if granted leaves the size as it was.
  if (!accepted && keepWhenRefused) SetEditorSize(previousWidth, previousHeight);
  return accepted;
}

}  // namespace trellis
