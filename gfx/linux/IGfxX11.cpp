// X11 editor window: opening and closing, the display timer, event
// translation, pointer services, clipboard, XDND drops and presentation (X
// images, shared with the server where it can; GL only on request).
#include "gfx/linux/IGfxX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/IGfxContextDelegate.h"
#include "gfx/linux/GlxFunctions.h"
#include "gfx/linux/LinuxInput.h"
#include "gfx/linux/XShmFrame.h"
#include "gfx/linux/XdgOpen.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace trellis::gfx {

namespace {

constexpr unsigned kDoubleClickMs = 249;
constexpr float kDoubleClickDistance = 5.f;
constexpr long kMaxPropertyUnits = 1048576;
constexpr int kMaxClipboardIdleWaits = 100;  // 1 ms each
constexpr int kMaxAncestorSteps = 64;
constexpr long kXdndVersion = 5;
constexpr const char* kWindowTitle = "Trellis Plug-in";

// X errors from windows that vanished under us (a drag source, a host window)
// must not end the host's process; they are ignored while this is in scope.
class IgnoreXErrors {
 public:
  explicit IgnoreXErrors(Display* display) : mDisplay(display) {
    XSync(mDisplay, False);
    mPrevious = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~IgnoreXErrors() {
    XSync(mDisplay, False);
    XSetErrorHandler(mPrevious);
  }

 private:
  Display* mDisplay;
  XErrorHandler mPrevious;
};

// One property item (32-bit data) as read from a window, or absent.
struct PropertyValue {
  bool present = false;
  Atom type = None;
  int format = 0;
  long value = 0;
};

PropertyValue ReadProperty32(Display* display, Window window, Atom property) {
  PropertyValue result;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      type != None && items > 0 && data) {
    result.present = true;
    result.type = type;
    result.format = format;
    if (format == 32) result.value = reinterpret_cast<long*>(data)[0];
    if (format == 16) result.value = reinterpret_cast<short*>(data)[0];
    if (format == 8) result.value = data[0];
  }
  if (data) XFree(data);
  return result;
}

// Reads (and deletes) a whole 8-bit property; false unless complete 8-bit data.
bool ReadTextProperty(Display* display, Window window, Atom property, std::string& out) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool ok = XGetWindowProperty(display, window, property, 0, kMaxPropertyUnits, True,
                                     AnyPropertyType, &type, &format, &items, &after,
                                     &data) == Success &&
                  format == 8 && after == 0 && data;
  if (ok) out.assign(reinterpret_cast<const char*>(data), items);
  if (data) XFree(data);
  return ok;
}

std::once_flag gXInitOnce;

// Whether the space-separated `list` names `name` exactly.
bool HasExtension(const char* list, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// A true-colour visual whose pixels are laid out as cairo's ARGB32 pixels
// (0x00RRGGBB in 32 bits), so that the drawn surface goes to the server as it is.
bool IsSurfaceVisual(const XVisualInfo& info) {
  return info.depth == 24 && info.c_class == TrueColor && info.red_mask == 0xff0000 &&
         info.green_mask == 0x00ff00 && info.blue_mask == 0x0000ff;
}

// The regions of `drawn` that no other region holds whole, into `out`. A frame
// draws each control's region over the background's, and the window needs
// each pixel once: a whole frame goes out as one rectangle, not forty.
void KeepUncoveredRegions(const std::vector<IRECT>& drawn, std::vector<IRECT>& out) {
  out.clear();
  for (size_t i = 0; i < drawn.size(); ++i) {
    bool covered = false;
    for (size_t j = 0; j < drawn.size() && !covered; ++j) {
      // Of two equal regions the first is kept.
      covered = j != i && drawn[j].Contains(drawn[i]) && (drawn[j] != drawn[i] || j < i);
    }
    if (!covered) out.push_back(drawn[i]);
  }
}

}  // namespace

struct IGfxX11::State {
  mutable std::recursive_mutex lock;
  Display* display = nullptr;
  Window window = 0;
  Window parent = 0;
  Colormap colormap = 0;
  // GL presentation, only when asked for: the functions and the context.
  const GlxFunctions* gl = nullptr;
  GLXContext glContext = nullptr;
  // Presentation as X images drawn with this context, through shared memory
  // where the server allows it.
  Visual* imageVisual = nullptr;
  GC imageGC = nullptr;
  XShmFrame shmFrame;
  bool shmUsable = false;
  bool viewInitialized = false;
  bool topLevel = false;
  Atom wmDeleteWindow = None;
  XIM inputMethod = nullptr;
  XIC inputContext = nullptr;
  Cursor currentCursor = 0, blankCursor = 0;
  ECursor cursorShape = kCursorArrow;

  struct Atoms {
    Atom clipboard, utf8String, targets, text, vantorClipboard, xdndAware, xdndEnter,
        xdndPosition, xdndStatus, xdndTypeList, xdndActionCopy, xdndDrop, xdndLeave, xdndFinished,
        xdndProxy, xdndSelection, uriList, vantorXdndSelection;
  } atoms{};

  std::string clipboardText;

  struct PropertyBackup {
    Window window;
    PropertyValue aware, proxy;
  };
  std::vector<PropertyBackup> propertyBackups;

  Window dragSource = 0, dragTarget = 0;
  bool dragAcceptable = false;
  float dropX = 0.f, dropY = 0.f;

  Time lastClickTime = 0;
  float lastClickX = 0.f, lastClickY = 0.f;
  unsigned lastClickButton = 0;
  float lastDragX = 0.f, lastDragY = 0.f;

  // Keyboard focus taken for the text field, and who had it before.
  bool holdsFocus = false;
  Window focusBefore = 0;

  // The surface holds the picture last put on the window: an exposed part is
  // put again from it, without drawing. False from a new surface (opening, a
  // resize) until its first frame is presented.
  bool surfacePresented = false;
  // The window's exposed rectangles (pixels) until the last of a series.
  std::vector<IRECT> exposed;
  // The frame's regions as they go to the window.
  std::vector<IRECT> putRegions;

  GLuint texture = 0;
  int textureW = 0, textureH = 0;
  // GLX_MESA_copy_sub_buffer: puts only the rectangles a frame changed on
  // screen, so a meter moving costs its own pixels, not the whole window's.
  using CopySubBufferFn = void (*)(Display*, GLXDrawable, int, int, int, int);
  CopySubBufferFn copySubBuffer = nullptr;

  void ForgetDrag() {
    dragSource = dragTarget = 0;
    dragAcceptable = false;
  }
};

IGfxX11::IGfxX11(IGfxContextDelegate& delegate, int width, int height, int fps, float scale)
    : IGfxBackend(delegate, width, height, fps, scale), mState(std::make_unique<State>()) {
  // Several threads use Xlib (display timer, main thread): once per process.
  std::call_once(gXInitOnce, [] { XInitThreads(); });
}

IGfxX11::~IGfxX11() {
  CloseWindow();
  mTimer.reset();
}

std::unique_lock<std::recursive_mutex> IGfxX11::LockWindow() const {
  return std::unique_lock(mState->lock);
}

float IGfxX11::PointScale() const { return GetScreenScale() * GetDrawScale(); }

const char* IGfxX11::PresentationName() const {
  auto lock = LockWindow();
  const State& st = *mState;
  if (!st.window) return "";
  if (st.glContext) return "glx";
  return st.shmUsable ? "shm-images" : "images";
}

void* IGfxX11::GetWindow() {
  auto lock = LockWindow();
  return reinterpret_cast<void*>(mState->window);
}

bool IGfxX11::WindowIsOpen() {
  auto lock = LockWindow();
  return mState->window != 0;
}

// ---------------------------------------------------------------- open and close

void* IGfxX11::OpenWindow(void* parentHandle) {
  CloseWindow();
  auto lock = LockWindow();
  State& st = *mState;
  const auto fail = [this]() -> void* {
    CloseWindow();
    return nullptr;
  };

  st.display = XOpenDisplay(nullptr);
  if (!st.display) return fail();
  Display* display = st.display;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);

  // The editor draws in 2D only: no depth buffer, which would cost a
  // window's worth of memory for nothing.
  // GL is loaded only when the user asks for it: no GL library is opened otherwise.
  int visualAttributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  st.gl = !mForceImagePresentation && GlxPresentationRequested() ? LoadGlxFunctions() : nullptr;
  XVisualInfo* glVisual = st.gl ? st.gl->ChooseVisual(display, screen, visualAttributes) : nullptr;
  if (glVisual) {
    st.glContext = st.gl->CreateContext(display, glVisual, nullptr, True);
    if (!st.glContext) {
      XFree(glVisual);
      glVisual = nullptr;
    }
  }
  // Without GL (not asked for, or no visual or context), frames go as X images.
  XVisualInfo imageVisual{};
  if (!glVisual && !XMatchVisualInfo(display, screen, 24, TrueColor, &imageVisual)) return fail();
  if (!glVisual && !IsSurfaceVisual(imageVisual)) return fail();
  XVisualInfo* visual = glVisual ? glVisual : &imageVisual;
  const auto freeVisual = [&] {
    if (glVisual) XFree(glVisual);
    glVisual = nullptr;
  };

  st.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = st.colormap;
  attributes.border_pixel = 0;  // required when the parent's visual differs
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
  st.parent = Window(reinterpret_cast<uintptr_t>(parentHandle));
  st.topLevel = st.parent == 0;

  const int widthPx = std::max(1, WindowWidth()), heightPx = std::max(1, WindowHeight());
  GetDelegate()->EditorResizeFromUI(widthPx, heightPx, true);

  {
    IgnoreXErrors guard(display);  // a bad parent id must fail, not exit
    st.window = XCreateWindow(display, st.topLevel ? root : st.parent, 0, 0, unsigned(widthPx),
                              unsigned(heightPx), 0, visual->depth, InputOutput, visual->visual,
                              CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XWindowAttributes check{};
    if (st.window && !XGetWindowAttributes(display, st.window, &check)) st.window = 0;
  }
  if (!st.window) {
    freeVisual();
    return fail();
  }
  if (st.topLevel) {
    st.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, st.window, &st.wmDeleteWindow, 1);
  }

  auto& a = st.atoms;
  const char* names[] = {"CLIPBOARD",     "UTF8_STRING",   "TARGETS",          "TEXT",
                         "VANTOR_CLIPBOARD", "XdndAware",  "XdndEnter",        "XdndPosition",
                         "XdndStatus",    "XdndTypeList",  "XdndActionCopy",   "XdndDrop",
                         "XdndLeave",     "XdndFinished",  "XdndProxy",        "XdndSelection",
                         "text/uri-list", "VANTOR_XDND_SELECTION"};
  Atom* slots[] = {&a.clipboard,   &a.utf8String,     &a.targets,      &a.text,
                   &a.vantorClipboard, &a.xdndAware,  &a.xdndEnter,    &a.xdndPosition,
                   &a.xdndStatus,  &a.xdndTypeList,   &a.xdndActionCopy, &a.xdndDrop,
                   &a.xdndLeave,   &a.xdndFinished,   &a.xdndProxy,    &a.xdndSelection,
                   &a.uriList,     &a.vantorXdndSelection};
  for (size_t i = 0; i < std::size(names); ++i) *slots[i] = XInternAtom(display, names[i], False);

  const long version = kXdndVersion;
  XChangeProperty(display, st.window, a.xdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  const long self = long(st.window);
  XChangeProperty(display, st.window, a.xdndProxy, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&self), 1);
  RegisterXdndProxyWindows();

  XSetLocaleModifiers("");
  st.inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
  if (st.inputMethod) {
    st.inputContext = XCreateIC(st.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                XNClientWindow, st.window, XNFocusWindow, st.window, nullptr);
  }

  const bool imageFallbackPossible = IsSurfaceVisual(*visual);
  Visual* windowVisual = visual->visual;
  freeVisual();
  st.copySubBuffer = nullptr;
  if (st.glContext) {
    if (const char* extensions = st.gl->QueryExtensionsString(display, screen);
        extensions && HasExtension(extensions, "GLX_MESA_copy_sub_buffer")) {
      st.copySubBuffer = reinterpret_cast<State::CopySubBufferFn>(
          st.gl->GetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    }
  }

  XMapWindow(display, st.window);
  XStoreName(display, st.window, kWindowTitle);

  ActivateGLContext();
  if (st.glContext && !st.gl->GetString(GL_VERSION)) {
    // A context without usable OpenGL functions: X images, where the
    // window's visual allows them.
    DeactivateGLContext();
    st.gl->DestroyContext(display, st.glContext);
    st.glContext = nullptr;
    st.copySubBuffer = nullptr;
    if (!imageFallbackPossible) return fail();
  }
  if (!st.glContext) {
    st.imageVisual = windowVisual;
    st.imageGC = XCreateGC(display, st.window, 0, nullptr);
    if (!st.imageGC) return fail();
    // No exposure events for shared-memory puts either.
    XSetGraphicsExposures(display, st.imageGC, False);
    st.shmUsable = !mForcePlainImages && XShmFrame::Available(display);
  }

  OnViewInitialized(nullptr);
  st.viewInitialized = true;
  GetDelegate()->LayoutUI(this);
  GetDelegate()->OnUIOpen();
  SetAllControlsDirty();
  // The first frame is drawn and put here rather than at the display timer's
  // first tick, a period later: when the host hears of the window, its face
  // is on the screen. Presenting ends with a round trip, so the window is
  // also mapped on the server before the host's own requests on it (from its
  // connection) can come first.
  DrawDirtyFrame();
  XSync(display, False);
  if (st.surfacePresented) {
    // The window's exposures so far came with its mapping, before the whole
    // first frame went out: it covers them.
    XEvent exposure;
    while (XCheckTypedWindowEvent(display, st.window, Expose, &exposure)) {
    }
  }
  DeactivateGLContext();

  // A host that runs the editor on its own loop gets the window from here on;
  // no display thread is started for it.
  RunFrom(HostEventLoopScope::Current());
  return reinterpret_cast<void*>(st.window);
}

void IGfxX11::CloseWindow() {
  // A tick in progress holds the window lock and Stop waits for it: stop first.
  StopDisplayTimer();
  if (mHostLoop) {
    HostEventLoop* loop = std::exchange(mHostLoop, nullptr);
    loop->Detach(*this);
  }
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display) return;
  Display* display = st.display;

  if (st.glContext && st.window) st.gl->MakeCurrent(display, st.window, st.glContext);
  if (st.viewInitialized) OnViewDestroyed();
  st.viewInitialized = false;
  RestoreParentXdndProperties();
  st.ForgetDrag();
  SetKeyboardFocus(false);

  if (st.inputContext) XDestroyIC(st.inputContext);
  if (st.inputMethod) XCloseIM(st.inputMethod);
  st.inputContext = nullptr;
  st.inputMethod = nullptr;
  if (st.currentCursor) XFreeCursor(display, st.currentCursor);
  if (st.blankCursor) XFreeCursor(display, st.blankCursor);
  st.currentCursor = st.blankCursor = 0;

  if (st.glContext) {
    st.gl->MakeCurrent(display, None, nullptr);
    st.gl->DestroyContext(display, st.glContext);
    st.glContext = nullptr;
  }
  st.shmFrame.Destroy();
  st.shmUsable = false;
  if (st.imageGC) XFreeGC(display, st.imageGC);
  st.imageGC = nullptr;
  st.imageVisual = nullptr;
  if (st.window) {
    XDeleteProperty(display, st.window, st.atoms.vantorXdndSelection);
    XDestroyWindow(display, st.window);
    st.window = 0;
  }
  if (st.colormap) XFreeColormap(display, st.colormap);
  st.colormap = 0;
  XCloseDisplay(display);
  st.display = nullptr;
  st.parent = 0;
  st.topLevel = false;
}

void IGfxX11::OnViewDestroyed() {
  // Called with the GL context current, when there is one.
  if (mState->texture && mState->glContext) mState->gl->DeleteTextures(1, &mState->texture);
  mState->texture = 0;
  mState->textureW = mState->textureH = 0;
  IGfxBackend::OnViewDestroyed();
}

// ---------------------------------------------------------------- GL

void IGfxX11::ActivateGLContext() {
  auto lock = LockWindow();
  if (mState->display && mState->window && mState->glContext) {
    mState->gl->MakeCurrent(mState->display, mState->window, mState->glContext);
  }
}

void IGfxX11::DeactivateGLContext() {
  auto lock = LockWindow();
  if (mState->display && mState->glContext) mState->gl->MakeCurrent(mState->display, None, nullptr);
}

void IGfxX11::DrawResize() {
  auto lock = LockWindow();
  State& st = *mState;
  IGfxBackend::DrawResize();
  st.surfacePresented = false;
  if (!st.display || !st.window || !st.glContext) return;
  const GlxFunctions& gl = *st.gl;

  const bool wasCurrent = gl.GetCurrentContext() == st.glContext;
  if (!wasCurrent) ActivateGLContext();
  // Copying part of the back buffer needs a back buffer of the window's new
  // size, which the driver only takes up after a swap: swap once more with
  // the picture as it was, then the first frame at the new size is whole.
  if (st.copySubBuffer && st.texture && st.textureW > 0 && st.textureH > 0) {
    DrawTextureToBackBuffer();
    gl.SwapBuffers(st.display, st.window);
  }
  if (!st.texture) gl.GenTextures(1, &st.texture);
  gl.BindTexture(GL_TEXTURE_2D, st.texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  st.textureW = SurfaceWidth();
  st.textureH = SurfaceHeight();
  if (st.textureW > 0 && st.textureH > 0) {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, st.textureW, st.textureH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
  if (!wasCurrent) DeactivateGLContext();
}

void IGfxX11::EndFrame() {
  IGfxBackend::EndFrame();
  if (mState->glContext) UploadFrameToBackBuffer();
}

void IGfxX11::UploadFrameToBackBuffer() {
  State& st = *mState;
  cairo_surface_t* surface = GetSurface();
  if (!st.texture || !surface || st.textureW != SurfaceWidth() || st.textureH != SurfaceHeight()) {
    return;
  }
  // Only what this frame drew goes to the texture, which keeps the whole picture.
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const GlxFunctions& gl = *st.gl;
  gl.BindTexture(GL_TEXTURE_2D, st.texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  KeepUncoveredRegions(FrameRegionsPx(), st.putRegions);
  for (const IRECT& r : st.putRegions) {
    const int x = int(r.L), y = int(r.T), w = int(r.W()), h = int(r.H());
    if (w <= 0 || h <= 0) continue;
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels + size_t(y) * size_t(stride) + size_t(x) * 4);
  }
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // The back buffer is undefined after a swap: draw the whole texture each frame.
  DrawTextureToBackBuffer();
}

void IGfxX11::DrawTextureToBackBuffer() {
  State& st = *mState;
  const GlxFunctions& gl = *st.gl;
  gl.BindTexture(GL_TEXTURE_2D, st.texture);
  gl.Viewport(0, 0, st.textureW, st.textureH);
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
  gl.Disable(GL_BLEND);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_TEXTURE_2D);
  gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  gl.Begin(GL_QUADS);
  // Texture row 0 is the top of the editor.
  gl.TexCoord2f(0.f, 0.f);
  gl.Vertex2f(-1.f, 1.f);
  gl.TexCoord2f(1.f, 0.f);
  gl.Vertex2f(1.f, 1.f);
  gl.TexCoord2f(1.f, 1.f);
  gl.Vertex2f(1.f, -1.f);
  gl.TexCoord2f(0.f, 1.f);
  gl.Vertex2f(-1.f, -1.f);
  gl.End();
  gl.Disable(GL_TEXTURE_2D);
}

void IGfxX11::Present() {
  State& st = *mState;
  KeepUncoveredRegions(FrameRegionsPx(), st.putRegions);
  PresentRegions(st.putRegions);
  st.surfacePresented = GetSurface() != nullptr;
}

void IGfxX11::PresentRegions(const std::vector<IRECT>& regions) {
  State& st = *mState;
  if (!st.glContext) {
    PresentImages(regions);
    return;
  }
  if (!st.copySubBuffer) {
    st.gl->SwapBuffers(st.display, st.window);
    return;
  }
  // The back buffer is never swapped away, so the regions are all that need
  // copying; GL rows count from the bottom.
  for (const IRECT& r : regions) {
    const int x = int(r.L), y = int(r.T), w = int(r.W()), h = int(r.H());
    if (w > 0 && h > 0) st.copySubBuffer(st.display, st.window, x, st.textureH - y - h, w, h);
  }
}

void IGfxX11::PresentExposed() {
  State& st = *mState;
  std::vector<IRECT> exposed;
  std::swap(exposed, st.exposed);
  if (!st.surfacePresented) {
    // Nothing drawn yet (or a new size): the next frame draws it all.
    SetAllControlsDirty();
    return;
  }
  const IRECT surface(0.f, 0.f, float(SurfaceWidth()), float(SurfaceHeight()));
  for (IRECT& r : exposed) r = r.Intersect(surface);
  ActivateGLContext();
  // Without partial copies the whole back buffer goes out: it must hold the
  // whole picture again.
  if (st.glContext && !st.copySubBuffer) DrawTextureToBackBuffer();
  PresentRegions(exposed);
  DeactivateGLContext();
}

void IGfxX11::PresentImages(const std::vector<IRECT>& regions) {
  State& st = *mState;
  cairo_surface_t* surface = GetSurface();
  if (!st.display || !st.window || !st.imageGC || !surface) return;
  const int width = SurfaceWidth(), height = SurfaceHeight();
  if (st.shmUsable && !st.shmFrame.Matches(width, height)) {
    // Made at the first frame and again after a resize; a server that cannot
    // attach it (a remote display) gets plain images from then on.
    st.shmUsable = st.shmFrame.Create(st.display, st.imageVisual, width, height);
  }
  if (st.shmUsable) {
    st.shmFrame.Put(st.window, st.imageGC, cairo_image_surface_get_data(surface),
                    cairo_image_surface_get_stride(surface), regions);
    // The server has read the shared pixels before the next frame changes them.
    XSync(st.display, False);
    return;
  }
  // An image over the surface's own pixels: only the regions travel.
  XImage* image = XCreateImage(st.display, st.imageVisual, 24, ZPixmap, 0,
                               reinterpret_cast<char*>(cairo_image_surface_get_data(surface)),
                               unsigned(SurfaceWidth()), unsigned(SurfaceHeight()), 32,
                               cairo_image_surface_get_stride(surface));
  if (!image) return;
  image->byte_order = LSBFirst;  // cairo's pixels are 32-bit words in this machine's order
  for (const IRECT& r : regions) {
    const int x = int(r.L), y = int(r.T), w = int(r.W()), h = int(r.H());
    if (w > 0 && h > 0) XPutImage(st.display, st.window, st.imageGC, image, x, y, x, y, unsigned(w), unsigned(h));
  }
  image->data = nullptr;  // the surface owns the pixels
  XDestroyImage(image);
  // The server has the pixels before the next frame draws over them.
  XSync(st.display, False);
}

// ---------------------------------------------------------------- display timer

uint32_t IGfxX11::TickPeriodMs() const {
  const int fps = FPS();
  return fps < 2 ? 1000u : std::max(1u, uint32_t(1000 / fps));
}

void IGfxX11::StartDisplayTimer() {
  std::unique_ptr<Timer> timer = Timer::Create([this](Timer&) { OnDisplayTimer(); }, TickPeriodMs());
  std::swap(mTimer, timer);
  if (timer) timer->Stop();
}

void IGfxX11::StopDisplayTimer() {
  if (mTimer) {
    mTimer->Stop();
    mTimer.reset();
  }
}

void IGfxX11::RunFrom(HostEventLoop* loop) {
  // The timer stops before the loop can tick, and the loop lets go before
  // the timer starts: the window never has two drivers at once.
  StopDisplayTimer();
  if (loop && loop->Attach(*this)) {
    mHostLoop = loop;
    return;
  }
  StartDisplayTimer();
}

bool IGfxX11::DriveFrom(HostEventLoop* loop) {
  if (loop == mHostLoop) return loop != nullptr;
  if (!WindowIsOpen()) return false;
  if (mHostLoop) {
    HostEventLoop* previous = std::exchange(mHostLoop, nullptr);
    previous->Detach(*this);
  }
  RunFrom(loop);
  return mHostLoop != nullptr;
}

int IGfxX11::ConnectionFd() const {
  auto lock = LockWindow();
  return mState->display ? ConnectionNumber(mState->display) : -1;
}

void IGfxX11::ProcessPendingEvents() {
  auto lock = LockWindow();
  PlatformProcessEvents();
}

void IGfxX11::OnDisplayTimer() {
  auto lock = LockWindow();
  State& st = *mState;
  if (!PlatformProcessEvents() || !st.display || !st.window) return;
  DrawDirtyFrame();
}

void IGfxX11::DrawDirtyFrame() {
  IRECTList rects;
  if (!IsDirty(rects)) return;
  ActivateGLContext();
  Draw(rects);
  Present();
  DeactivateGLContext();
}

bool IGfxX11::PlatformProcessEvents() {
  State& st = *mState;
  if (!st.display || !st.window) return false;
  while (st.display && XPending(st.display) > 0) {
    XEvent event;
    XNextEvent(st.display, &event);
    if (!HandleXEvent(event)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- events

bool IGfxX11::HandleXEvent(XEvent& event) {
  State& st = *mState;
  const auto& a = st.atoms;
  if (event.type == ClientMessage) {
    const Atom type = event.xclient.message_type;
    if (type == a.xdndEnter || type == a.xdndPosition || type == a.xdndDrop || type == a.xdndLeave) {
      HandleXdndMessage(event);
      return true;
    }
  }
  if (event.xany.window != st.window) return true;

  const float s = PointScale();
  const auto toPoints = [s](int v) { return s > 0.f ? float(v) / s : float(v); };
  const auto modifiers = [](unsigned state) {
    IMouseMod mod;
    mod.S = state & ShiftMask;
    mod.C = state & ControlMask;
    mod.A = state & Mod1Mask;
    return mod;
  };

  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      HandleKey(event);
      break;
    case ButtonPress:
      HandleButtonPress(event);
      break;
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      if (b.button != Button1 && b.button != Button3) break;
      IMouseInfo info;
      info.x = toPoints(b.x);
      info.y = toPoints(b.y);
      info.ms = modifiers(b.state);
      info.ms.L = b.button == Button1 || (b.state & Button1Mask);
      info.ms.R = b.button == Button3 || (b.state & Button3Mask);
      OnMouseUp({info});
      if (st.display) XUngrabPointer(st.display, b.time);
      break;
    }
    case MotionNotify: {
      const XMotionEvent& m = event.xmotion;
      const float x = toPoints(m.x), y = toPoints(m.y);
      IMouseMod mod = modifiers(m.state);
      if (m.state & (Button1Mask | Button3Mask)) {
        IMouseInfo info;
        info.x = x;
        info.y = y;
        info.dX = x - st.lastDragX;
        info.dY = y - st.lastDragY;
        info.ms = mod;
        info.ms.L = m.state & Button1Mask;
        info.ms.R = m.state & Button3Mask;
        OnMouseDrag({info});
        st.lastDragX = x;
        st.lastDragY = y;
      } else {
        OnMouseOver(x, y, mod);
      }
      break;
    }
    case FocusIn:
      if (st.inputContext) XSetICFocus(st.inputContext);
      break;
    case FocusOut:
      if (st.inputContext) XUnsetICFocus(st.inputContext);
      break;
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      st.exposed.emplace_back(float(e.x), float(e.y), float(e.x + e.width), float(e.y + e.height));
      // A window mapped late, or uncovered, shows its picture again at once.
      if (e.count == 0) PresentExposed();
      break;
    }
    case SelectionRequest:
      HandleSelectionRequest(event);
      break;
    case SelectionNotify:
      if (event.xselection.selection == a.xdndSelection) HandleXdndSelection(event);
      break;
    case ClientMessage:
      if (st.topLevel && Atom(event.xclient.data.l[0]) == st.wmDeleteWindow) {
        // Closing a top-level window from the window manager only hides it.
        XUnmapWindow(st.display, st.window);
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

void IGfxX11::HandleButtonPress(XEvent& event) {
  State& st = *mState;
  const XButtonEvent& b = event.xbutton;
  const float s = PointScale();
  const float x = s > 0.f ? float(b.x) / s : float(b.x), y = s > 0.f ? float(b.y) / s : float(b.y);
  IMouseMod mod;
  mod.S = b.state & ShiftMask;
  mod.C = b.state & ControlMask;
  mod.A = b.state & Mod1Mask;

  if (b.button == Button4 || b.button == Button5) {
    mod.L = b.state & Button1Mask;
    mod.R = b.state & Button3Mask;
    OnMouseWheel(x, y, mod, b.button == Button4 ? 1.f : -1.f);
    return;
  }
  if (b.button != Button1 && b.button != Button3) return;
  mod.L = b.button == Button1 || (b.state & Button1Mask);
  mod.R = b.button == Button3 || (b.state & Button3Mask);

  // Drags continue outside the window.
  XGrabPointer(st.display, st.window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
               GrabModeAsync, None, None, b.time);

  // Unsigned difference: a click with an earlier time never qualifies.
  const bool doubleClick = b.button == st.lastClickButton &&
                           Time(b.time - st.lastClickTime) <= kDoubleClickMs &&
                           std::abs(x - st.lastClickX) < kDoubleClickDistance &&
                           std::abs(y - st.lastClickY) < kDoubleClickDistance;
  if (doubleClick) {
    st.lastClickTime = 0;
    OnMouseDblClick(x, y, mod);
  } else {
    st.lastClickTime = b.time;
    st.lastClickX = x;
    st.lastClickY = y;
    st.lastClickButton = b.button;
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.ms = mod;
    OnMouseDown({info});
  }
  st.lastDragX = x;
  st.lastDragY = y;
}

void IGfxX11::HandleKey(XEvent& event) {
  State& st = *mState;
  XKeyEvent& k = event.xkey;
  char text[32] = {};
  KeySym keySym = NoSymbol;
  int length = 0;
  if (st.inputContext && event.type == KeyPress) {
    Status status = 0;
    length = Xutf8LookupString(st.inputContext, &k, text, sizeof text - 1, &keySym, &status);
    if (status == XBufferOverflow) length = 0;
  } else {
    length = XLookupString(&k, text, sizeof text - 1, &keySym, nullptr);
  }
  length = std::clamp(length, 0, int(sizeof text) - 1);
  text[length] = '\0';
  if (keySym == NoSymbol) keySym = XLookupKeysym(&k, 0);

  IKeyPress key;
  std::memcpy(key.utf8, text, std::min<size_t>(4, size_t(length)));
  key.utf8[4] = '\0';
  key.VK = linux_input::VirtualKeyFromKeySym(keySym);
  key.S = k.state & ShiftMask;
  key.C = k.state & ControlMask;
  key.A = k.state & Mod1Mask;
  bool used = false;
  if (key.VK != 0 || key.utf8[0] != '\0') {
    float x = 0.f, y = 0.f;
    GetMouseLocation(x, y);
    used = event.type == KeyPress ? OnKeyDown(x, y, key) : OnKeyUp(x, y, key);
  }
  // Focus taken for the text field would keep the keys it has no use for
  // (transport, shortcuts) from the host: they go on to the window that had
  // the focus before.
  if (!used && st.holdsFocus && st.display && st.focusBefore > PointerRoot && st.focusBefore != st.window) {
    XEvent forwarded = event;
    forwarded.xkey.window = st.focusBefore;
    forwarded.xkey.subwindow = 0;
    IgnoreXErrors guard(st.display);
    XSendEvent(st.display, st.focusBefore, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
               &forwarded);
  }
}

void IGfxX11::SetKeyboardFocus(bool take) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window || take == st.holdsFocus) return;
  IgnoreXErrors guard(st.display);  // an unmapped window or a vanished host window
  if (take) {
    int revert = 0;
    XGetInputFocus(st.display, &st.focusBefore, &revert);
    st.holdsFocus = true;
    XSetInputFocus(st.display, st.window, RevertToParent, CurrentTime);
    return;
  }
  st.holdsFocus = false;
  Window current = 0;
  int revert = 0;
  XGetInputFocus(st.display, &current, &revert);
  // Focus moved on meanwhile (the user clicked into the host): leave it there.
  if (current == st.window && st.focusBefore != st.window) {
    XSetInputFocus(st.display, st.focusBefore, RevertToPointerRoot, CurrentTime);
  }
  st.focusBefore = 0;
}

// ---------------------------------------------------------------- pointer

void IGfxX11::GetMouseLocation(float& x, float& y) const {
  auto lock = LockWindow();
  const State& st = *mState;
  x = y = -1.f;
  if (!st.display || !st.window) return;
  Window rootReturn = 0, childReturn = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  if (XQueryPointer(st.display, st.window, &rootReturn, &childReturn, &rootX, &rootY, &windowX,
                    &windowY, &mask)) {
    const float s = PointScale();
    x = s > 0.f ? float(windowX) / s : float(windowX);
    y = s > 0.f ? float(windowY) / s : float(windowY);
  }
}

ECursor IGfxX11::SetMouseCursor(ECursor cursor) {
  auto lock = LockWindow();
  State& st = *mState;
  const ECursor previous = st.cursorShape;
  if (st.display && st.window) {
    const Cursor created = XCreateFontCursor(st.display, linux_input::CursorFontGlyph(cursor));
    XDefineCursor(st.display, st.window, created);
    if (st.currentCursor) XFreeCursor(st.display, st.currentCursor);
    st.currentCursor = created;
    XFlush(st.display);
  }
  st.cursorShape = (cursor < kCursorArrow || cursor > kCursorHelp) ? kCursorArrow : cursor;
  return previous;
}

void IGfxX11::HideMouseCursor(bool hide, bool) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window) return;
  if (hide) {
    if (!st.blankCursor) {
      const char empty = 0;
      const Pixmap pixmap = XCreateBitmapFromData(st.display, st.window, &empty, 1, 1);
      XColor black{};
      st.blankCursor = XCreatePixmapCursor(st.display, pixmap, pixmap, &black, &black, 0, 0);
      XFreePixmap(st.display, pixmap);
    }
    XDefineCursor(st.display, st.window, st.blankCursor);
  } else if (st.currentCursor) {
    XDefineCursor(st.display, st.window, st.currentCursor);
  } else {
    XUndefineCursor(st.display, st.window);
  }
  XFlush(st.display);
}

void IGfxX11::MoveMouseCursor(float x, float y) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window) return;
  const float s = PointScale();
  XWarpPointer(st.display, None, st.window, 0, 0, 0, 0, int(x * s), int(y * s));
  XFlush(st.display);
}

void IGfxX11::ReleaseMouseCapture() {
  auto lock = LockWindow();
  IGfxBackend::ReleaseMouseCapture();
  if (mState->display) {
    XUngrabPointer(mState->display, CurrentTime);
    XSync(mState->display, False);
  }
}

void IGfxX11::PlatformResize(bool) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window) return;
  XResizeWindow(st.display, st.window, unsigned(std::max(1, WindowWidth())),
                unsigned(std::max(1, WindowHeight())));
  XFlush(st.display);
}

bool IGfxX11::OpenURL(const char* url) { return linux_input::LaunchWithXdgOpen(url); }

bool IGfxX11::RevealPathInExplorerOrFinder(const char* path, bool) {
  return linux_input::LaunchWithXdgOpen(path);
}

// ---------------------------------------------------------------- clipboard

bool IGfxX11::SetTextInClipboard(const char* text) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window || !text) return false;
  st.clipboardText = text;
  XSetSelectionOwner(st.display, st.atoms.clipboard, st.window, CurrentTime);
  XFlush(st.display);
  return XGetSelectionOwner(st.display, st.atoms.clipboard) == st.window;
}

void IGfxX11::HandleSelectionRequest(XEvent& event) {
  State& st = *mState;
  const auto& a = st.atoms;
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;

  if (request.selection == a.clipboard) {
    // Old clients name no property: use the target's name.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == a.targets) {
      const Atom offered[] = {a.targets, a.utf8String, XA_STRING, a.text};
      XChangeProperty(st.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), int(std::size(offered)));
      reply.xselection.property = property;
    } else if (request.target == a.utf8String || request.target == XA_STRING ||
               request.target == a.text) {
      XChangeProperty(st.display, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(st.clipboardText.data()),
                      int(st.clipboardText.size()));
      reply.xselection.property = property;
    }
  }
  XSendEvent(st.display, request.requestor, False, NoEventMask, &reply);
  XFlush(st.display);
}

bool IGfxX11::GetTextFromClipboard(std::string& text) {
  auto lock = LockWindow();
  State& st = *mState;
  if (!st.display || !st.window) return false;
  const Window owner = XGetSelectionOwner(st.display, st.atoms.clipboard);
  if (owner == None) return false;
  if (owner == st.window) {
    text = st.clipboardText;
    return true;
  }
  XConvertSelection(st.display, st.atoms.clipboard, st.atoms.utf8String, st.atoms.vantorClipboard,
                    st.window, CurrentTime);
  XFlush(st.display);

  XEvent event{};
  bool notified = false;
  for (int idleWaits = 0; !notified;) {
    if (XPending(st.display) > 0) {
      XNextEvent(st.display, &event);
      if (event.type == SelectionNotify && event.xselection.selection == st.atoms.clipboard) {
        notified = true;
      } else if (!HandleXEvent(event)) {
        return false;
      }
    } else {
      if (++idleWaits > kMaxClipboardIdleWaits) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (event.xselection.property == None) return false;
  std::string received;
  if (!ReadTextProperty(st.display, st.window, event.xselection.property, received)) return false;
  text = std::move(received);
  return true;
}

// ---------------------------------------------------------------- drag and drop

void IGfxX11::RegisterXdndProxyWindows() {
  State& st = *mState;
  Display* display = st.display;
  const Window root = DefaultRootWindow(display);
  std::vector<Window> seen{st.window};
  IgnoreXErrors guard(display);
  Window current = st.window;
  for (int step = 0; step < kMaxAncestorSteps; ++step) {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, current, &rootReturn, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == 0 || parent == root || std::find(seen.begin(), seen.end(), parent) != seen.end()) {
      break;
    }
    seen.push_back(parent);
    State::PropertyBackup backup{parent, ReadProperty32(display, parent, st.atoms.xdndAware),
                                 ReadProperty32(display, parent, st.atoms.xdndProxy)};
    st.propertyBackups.push_back(backup);
    const long version = kXdndVersion;
    XChangeProperty(display, parent, st.atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    const long proxy = long(st.window);
    XChangeProperty(display, parent, st.atoms.xdndProxy, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&proxy), 1);
    current = parent;
  }
}

void IGfxX11::RestoreParentXdndProperties() {
  State& st = *mState;
  if (st.propertyBackups.empty()) return;
  IgnoreXErrors guard(st.display);
  for (auto it = st.propertyBackups.rbegin(); it != st.propertyBackups.rend(); ++it) {
    const auto restore = [&](Atom property, const PropertyValue& value) {
      if (!value.present) {
        XDeleteProperty(st.display, it->window, property);
        return;
      }
      const long item = value.value;
      const short item16 = short(value.value);
      const unsigned char item8 = static_cast<unsigned char>(value.value);
      const unsigned char* data = value.format == 32   ? reinterpret_cast<const unsigned char*>(&item)
                                  : value.format == 16 ? reinterpret_cast<const unsigned char*>(&item16)
                                                       : &item8;
      XChangeProperty(st.display, it->window, property, value.type, value.format, PropModeReplace,
                      data, 1);
    };
    restore(st.atoms.xdndAware, it->aware);
    restore(st.atoms.xdndProxy, it->proxy);
  }
  st.propertyBackups.clear();
}

void IGfxX11::HandleXdndMessage(XEvent& event) {
  State& st = *mState;
  const auto& a = st.atoms;
  const XClientMessageEvent& m = event.xclient;
  const Atom type = m.message_type;

  if (type == a.xdndEnter) {
    st.dragSource = Window(m.data.l[0]);
    st.dragTarget = m.window ? m.window : st.window;
    st.dragAcceptable = false;
    if (!(m.data.l[1] & 1)) {
      for (int i = 2; i <= 4; ++i) st.dragAcceptable |= Atom(m.data.l[i]) == a.uriList;
    } else {
      IgnoreXErrors guard(st.display);
      Atom actualType = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(st.display, st.dragSource, a.xdndTypeList, 0, 1024, False, XA_ATOM,
                             &actualType, &format, &items, &after, &data) == Success &&
          format == 32 && after == 0 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        st.dragAcceptable = std::find(atoms, atoms + items, a.uriList) != atoms + items;
      }
      if (data) XFree(data);
    }
  } else if (type == a.xdndPosition) {
    st.dragSource = Window(m.data.l[0]);
    if (m.window) st.dragTarget = m.window;
    const int rootX = int((unsigned long)(m.data.l[2]) >> 16 & 0xFFFF);
    const int rootY = int(short(m.data.l[2] & 0xFFFF));
    int windowX = 0, windowY = 0;
    Window child = 0;
    XTranslateCoordinates(st.display, RootWindow(st.display, DefaultScreen(st.display)), st.window,
                          rootX, rootY, &windowX, &windowY, &child);
    const float s = PointScale();
    st.dropX = s > 0.f ? float(windowX) / s : float(windowX);
    st.dropY = s > 0.f ? float(windowY) / s : float(windowY);

    XEvent status{};
    status.xclient.type = ClientMessage;
    status.xclient.display = st.display;
    status.xclient.window = st.dragSource;
    status.xclient.message_type = a.xdndStatus;
    status.xclient.format = 32;
    status.xclient.data.l[0] = long(st.dragTarget ? st.dragTarget : st.window);
    status.xclient.data.l[1] = st.dragAcceptable ? 1 : 0;
    status.xclient.data.l[4] = st.dragAcceptable ? long(a.xdndActionCopy) : long(None);
    IgnoreXErrors guard(st.display);
    XSendEvent(st.display, st.dragSource, False, NoEventMask, &status);
  } else if (type == a.xdndLeave) {
    if (Window(m.data.l[0]) == st.dragSource) st.ForgetDrag();
  } else if (type == a.xdndDrop) {
    if (!st.dragAcceptable) {
      FinishXdnd(false);
      return;
    }
    XConvertSelection(st.display, a.xdndSelection, a.uriList, a.vantorXdndSelection, st.window,
                      Time(m.data.l[2]));
    XFlush(st.display);
  }
}

void IGfxX11::HandleXdndSelection(XEvent& event) {
  State& st = *mState;
  if (event.xselection.property == None) {
    FinishXdnd(false);
    return;
  }
  std::string list;
  if (!ReadTextProperty(st.display, st.window, event.xselection.property, list)) {
    FinishXdnd(false);
    return;
  }
  const std::vector<std::string> paths = linux_input::ParseTextUriList(list);
  if (paths.size() == 1) {
    OnDrop(paths.front().c_str(), st.dropX, st.dropY);
  } else if (paths.size() > 1) {
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    OnDropMultiple(pointers, st.dropX, st.dropY);
  }
  FinishXdnd(!paths.empty());
}

void IGfxX11::FinishXdnd(bool success) {
  State& st = *mState;
  if (st.dragSource) {
    XEvent finished{};
    finished.xclient.type = ClientMessage;
    finished.xclient.display = st.display;
    finished.xclient.window = st.dragSource;
    finished.xclient.message_type = st.atoms.xdndFinished;
    finished.xclient.format = 32;
    finished.xclient.data.l[0] = long(st.dragTarget ? st.dragTarget : st.window);
    finished.xclient.data.l[1] = success ? 1 : 0;
    finished.xclient.data.l[2] = success ? long(st.atoms.xdndActionCopy) : long(None);
    IgnoreXErrors guard(st.display);
    XSendEvent(st.display, st.dragSource, False, NoEventMask, &finished);
  }
  st.ForgetDrag();
}

}  // namespace trellis::gfx
