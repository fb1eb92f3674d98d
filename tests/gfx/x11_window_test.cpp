// The X11 editor window on a real X server: drawing seen through screenshots at
// two scales, pointer and key input sent with XTest, the clipboard and an XDND
// drop exchanged with a second connection, restoring the host's properties, and
// repeated opening and closing. Skipped when no X display can be opened.
// gtest first: Xlib defines macros (None, Bool) that collide with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "gfx/linux/IGfxX11.h"
#include "tests/gfx/GfxTestSupport.h"

using namespace trellis::gfx;
using gfxtest::RecordingControl;

namespace {

// Answers another client's request for a selection with `data` as its text.
void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& r, const std::string& data) {
  XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = r.property;
  reply.xselection.time = r.time;
  XSendEvent(display, r.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

// Records keys with their text and modifiers as well.
class InputControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  bool OnKeyDown(float, float, const trellis::IKeyPress& key) override {
    std::string mods;
    if (key.S) mods += 'S';
    if (key.C) mods += 'C';
    if (key.A) mods += 'A';
    events.push_back("key " + std::to_string(key.VK) + " '" + key.utf8 + "'" +
                     (mods.empty() ? "" : " " + mods));
    return true;
  }
  bool IsDropTarget() const override { return true; }
};

// The GL driver is unloaded when its last display closes, which turns the state
// it keeps for the process into anonymous "leaks". Pinning the loaded driver
// libraries keeps them named, so the leak checker's suppressions apply.
void PinGLDriverLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        for (const char* driver : {"_dri.so", "gallium", "GLX_mesa", "libLLVM"}) {
          if (name.find(driver) != std::string::npos) {
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          }
        }
        return 0;
      },
      nullptr);
}

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // A busy server can refuse a connection for a moment; only a lasting refusal skips.
    for (int attempt = 0; attempt < 20 && !xt; ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      xt = XOpenDisplay(nullptr);
    }
    if (!xt) GTEST_SKIP() << "no X display";
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(xt, &eventBase, &errorBase, &major, &minor)) {
      GTEST_SKIP() << "no XTest extension";
    }
    parent = XCreateSimpleWindow(xt, DefaultRootWindow(xt), 20, 20, 640, 400, 0, 0, 0);
    XMapWindow(xt, parent);
    aware = XInternAtom(xt, "XdndAware", False);
    proxy = XInternAtom(xt, "XdndProxy", False);
    const long oldVersion = 3;
    XChangeProperty(xt, parent, aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&oldVersion), 1);
    XSync(xt, False);
  }

  void TearDown() override {
    g.reset();
    if (xt) {
      XDestroyWindow(xt, parent);
      XCloseDisplay(xt);
    }
  }

  // Background blue 0..100 x 0..60 points, A green (parameter 0), B red (none).
  void Open(float drawScale = 1.f, float screenScale = 1.f) {
    g = std::make_unique<IGfxX11>(delegate, 100, 60, 60, 1.f);
    if (forceImages) g->ForceImagePresentation();
    if (forcePlainImages) g->ForcePlainImagePresentation();
    if (drawScale != 1.f) g->Resize(100, 60, drawScale);
    if (screenScale != 1.f) g->SetScreenScale(screenScale);
    delegate.layout = [this](IGfxContext* graphics) {
      background = static_cast<RecordingControl*>(
          graphics->AttachControl(new RecordingControl(IRECT(0, 0, 100, 60), -1, IColor(255, 0, 0, 255))));
      a = static_cast<InputControl*>(graphics->AttachControl(new InputControl(IRECT(10, 10, 40, 30), 0)));
      b = static_cast<InputControl*>(
          graphics->AttachControl(new InputControl(IRECT(50, 10, 90, 30), -1, IColor(255, 255, 0, 0))));
    };
    window = Window(reinterpret_cast<uintptr_t>(g->OpenWindow(reinterpret_cast<void*>(parent))));
    ASSERT_NE(window, 0u);
    PinGLDriverLibraries();
  }

  // Polls `condition` under the window lock until it holds (or gives up after 5 s).
  bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
      {
        auto lock = g->LockWindow();
        if (condition()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  unsigned long PixelAt(int x, int y) {
    XImage* image = XGetImage(xt, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // The pixel as the screen shows it (another window may cover the editor's).
  unsigned long ScreenPixelAt(int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(xt, window, DefaultRootWindow(xt), x, y, &rootX, &rootY, &child);
    XImage* image = XGetImage(xt, DefaultRootWindow(xt), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  bool WaitForPixel(int x, int y, unsigned long rgb, bool onScreen = false) {
    for (int i = 0; i < 1000; ++i) {
      if ((onScreen ? ScreenPixelAt(x, y) : PixelAt(x, y)) == rgb) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void MoveTo(int windowX, int windowY) {
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(xt, window, DefaultRootWindow(xt), windowX, windowY, &rootX, &rootY, &child);
    XTestFakeMotionEvent(xt, DefaultScreen(xt), rootX, rootY, CurrentTime);
    XSync(xt, False);
  }
  void Button(unsigned button, bool press, unsigned long delayMs = 0) {
    XTestFakeButtonEvent(xt, button, press, delayMs);
    XSync(xt, False);
  }
  void Click(unsigned button, unsigned long delayMs = 0) {
    Button(button, true, delayMs);
    Button(button, false);
  }
  // Clicks sent in one batch: the server stamps them a moment apart however
  // slowly this process runs, so they always fall inside the double-click time.
  void QuickClicks(unsigned button, int count) {
    for (int i = 0; i < count; ++i) {
      XTestFakeButtonEvent(xt, button, True, CurrentTime);
      XTestFakeButtonEvent(xt, button, False, CurrentTime);
    }
    XSync(xt, False);
  }
  void Key(KeySym keySym, bool press) {
    XTestFakeKeyEvent(xt, XKeysymToKeycode(xt, keySym), press, CurrentTime);
    XSync(xt, False);
  }
  std::vector<std::string> Events(InputControl* control) {
    auto lock = g->LockWindow();
    return control->events;
  }

  gfxtest::RecordingDelegate delegate;
  Display* xt = nullptr;
  Window parent = 0, window = 0;
  Atom aware = None, proxy = None;
  std::unique_ptr<IGfxX11> g;
  bool forceImages = false;       // X images even where GL is asked for
  bool forcePlainImages = false;  // as on a server without MIT-SHM
  RecordingControl* background = nullptr;
  InputControl* a = nullptr;
  InputControl* b = nullptr;
};

// Each way to the screen: shared-memory X images (the default on a local
// server), plain X images (a server without MIT-SHM), and GL where the user
// asks for it (the test server offers GLX).
struct Presentation {
  const char* expected;
  bool askForGl, forceImages, forcePlain;
};
constexpr Presentation kPresentations[] = {
    {"shm-images", false, false, false},
    {"images", false, false, true},
    {"glx", true, false, false},
    {"shm-images", true, true, false},
};

// Through each way to the screen.
TEST_F(X11WindowTest, DrawsTheControlsAndRedrawsChanges) {
  for (const Presentation& mode : kPresentations) {
    SCOPED_TRACE(std::string(mode.expected) + (mode.askForGl ? ", GL asked for" : ""));
    forceImages = mode.forceImages;
    forcePlainImages = mode.forcePlain;
    if (mode.askForGl) setenv("VANTOR_EDITOR_GLX", "1", 1);
    delegate.layouts = delegate.uiOpens = 0;
    Open();
    unsetenv("VANTOR_EDITOR_GLX");
    EXPECT_STREQ(g->PresentationName(), mode.expected);
    EXPECT_EQ(delegate.layouts, 1);
    EXPECT_EQ(delegate.uiOpens, 1);
    EXPECT_STREQ(g->GetPlatformAPIStr(), "X11");
    EXPECT_TRUE(WaitForPixel(20, 20, 0x00C800)) << "A";
    EXPECT_EQ(PixelAt(5, 5), 0x0000FFu) << "background";
    EXPECT_EQ(PixelAt(60, 20), 0xFF0000u) << "B";

    {
      auto lock = g->LockWindow();
      a->fillColor = IColor(255, 255, 255, 255);
      a->SetDirty(false);
    }
    EXPECT_TRUE(WaitForPixel(20, 20, 0xFFFFFF));
    EXPECT_TRUE(WaitFor([&] { return !a->IsDirty(); })) << "drawn controls become clean";
    g.reset();
  }
}

// The host hears of the window once its first frame is on it, not a display
// period later: the pixels are read before the display timer's first tick
// (which would have to take the window lock held here) could draw anything.
TEST_F(X11WindowTest, TheFirstFrameIsOnTheWindowWhenOpeningReturns) {
  for (const Presentation& mode : kPresentations) {
    SCOPED_TRACE(std::string(mode.expected) + (mode.askForGl ? ", GL asked for" : ""));
    forceImages = mode.forceImages;
    forcePlainImages = mode.forcePlain;
    if (mode.askForGl) setenv("VANTOR_EDITOR_GLX", "1", 1);
    Open(2.f);
    unsetenv("VANTOR_EDITOR_GLX");
    {
      auto lock = g->LockWindow();
      EXPECT_EQ(background->draws, 1);
      EXPECT_EQ(PixelAt(40, 40), 0x00C800u) << "A";
      EXPECT_EQ(PixelAt(10, 10), 0x0000FFu) << "background";
      EXPECT_EQ(PixelAt(199, 119), 0x0000FFu) << "the far corner";
      EXPECT_EQ(PixelAt(120, 40), 0xFF0000u) << "B";
    }
    g.reset();
  }
}

// A host that maps its window after handing it over, or that uncovers the
// editor, sees the picture at once: the exposed pixels are put again from
// what was drawn, without drawing the controls again.
TEST_F(X11WindowTest, AnExposedWindowShowsItsPictureWithoutRedrawing) {
  for (const Presentation& mode : kPresentations) {
    SCOPED_TRACE(std::string(mode.expected) + (mode.askForGl ? ", GL asked for" : ""));
    forceImages = mode.forceImages;
    forcePlainImages = mode.forcePlain;
    XUnmapWindow(xt, parent);
    XSync(xt, False);
    if (mode.askForGl) setenv("VANTOR_EDITOR_GLX", "1", 1);
    Open();
    unsetenv("VANTOR_EDITOR_GLX");
    XMapWindow(xt, parent);
    XSync(xt, False);
    EXPECT_TRUE(WaitForPixel(20, 20, 0x00C800)) << "A";
    EXPECT_EQ(PixelAt(5, 5), 0x0000FFu) << "background";
    EXPECT_EQ(PixelAt(60, 20), 0xFF0000u) << "B";

    // Covered by another window and uncovered again.
    const Window cover = XCreateSimpleWindow(xt, DefaultRootWindow(xt), 20, 20, 200, 200, 0, 0, 0xFFFFFF);
    XMapWindow(xt, cover);
    XSync(xt, False);
    EXPECT_TRUE(WaitForPixel(20, 20, 0xFFFFFF, true)) << "covered";
    XDestroyWindow(xt, cover);
    XSync(xt, False);
    EXPECT_TRUE(WaitForPixel(20, 20, 0x00C800, true)) << "uncovered";
    EXPECT_EQ(ScreenPixelAt(60, 20), 0xFF0000u) << "B uncovered";
    {
      auto lock = g->LockWindow();
      EXPECT_EQ(background->draws, 1) << "the picture was drawn again";
      EXPECT_EQ(a->draws, 1);
    }
    g.reset();
  }
}

TEST_F(X11WindowTest, ScalesCombineForSizeDrawingAndInput) {
  Open(1.5f, 2.f);  // 3 pixels per point
  XWindowAttributes attributes{};
  XGetWindowAttributes(xt, window, &attributes);
  EXPECT_EQ(attributes.width, 300);
  EXPECT_EQ(attributes.height, 180);
  EXPECT_TRUE(WaitForPixel(45, 45, 0x00C800)) << "A's point (15, 15)";
  EXPECT_EQ(PixelAt(27, 27), 0x0000FFu);

  MoveTo(90, 60);
  Click(Button1);
  EXPECT_TRUE(WaitFor([&] { return a->Count("up") == 1; }));
  EXPECT_EQ(a->Count("down 30,20 L"), 1) << "pixel (90, 60) is point (30, 20)";
}

TEST_F(X11WindowTest, PointerButtonsClicksAndDrags) {
  Open();
  ASSERT_TRUE(WaitForPixel(20, 20, 0x00C800));
  MoveTo(20, 20);
  QuickClicks(Button1, 3);    // a click, a double click, then a plain click again
  Click(Button1, 300);        // too late for a double click
  Click(Button2);             // ignored
  Click(Button4);             // wheel up
  Click(Button5);             // wheel down
  XTestFakeKeyEvent(xt, XKeysymToKeycode(xt, XK_Control_L), True, CurrentTime);
  Click(Button1, 300);
  XTestFakeKeyEvent(xt, XKeysymToKeycode(xt, XK_Control_L), False, CurrentTime);
  ASSERT_TRUE(WaitFor([&] { return a->Count("up") == 4 && a->Count("wheel") == 2; }));
  // The release after a double click finds no capture: the double click released it.
  const std::vector<std::string> expected = {
      "down 20,20 L", "up 20,20 L",  "dbl 20,20 L", "down 20,20 L", "up 20,20 L",  "down 20,20 L",
      "up 20,20 L",   "wheel 20,20", "wheel 20,20", "down 20,20 LC", "up 20,20 LC"};
  std::vector<std::string> got = Events(a);
  std::erase_if(got, [](const std::string& e) {
    return !(e.rfind("down", 0) == 0 || e.rfind("up", 0) == 0 || e.rfind("dbl", 0) == 0 ||
             e.rfind("wheel", 0) == 0);
  });
  EXPECT_EQ(got, expected);

  // A right-button drag on B (no parameter) continues outside the window.
  MoveTo(60, 20);
  Button(Button3, true);
  MoveTo(70, 25);
  MoveTo(200, 100);
  Button(Button3, false);
  ASSERT_TRUE(WaitFor([&] { return b->Count("up") == 1; }));
  std::vector<std::string> drags = Events(b);
  std::erase_if(drags, [](const std::string& e) { return e.rfind("drag", 0) != 0; });
  EXPECT_EQ(drags, (std::vector<std::string>{"drag 70,25 R", "drag 200,100 R"}));
}

TEST_F(X11WindowTest, KeysReachTheControlUnderThePointer) {
  Open();
  ASSERT_TRUE(WaitForPixel(20, 20, 0x00C800));
  MoveTo(20, 20);
  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_L, true);
  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_L, false);
  Key(XK_F1, true);
  Key(XK_F1, false);
  Key(XK_Left, true);
  Key(XK_Left, false);
  ASSERT_TRUE(WaitFor([&] { return a->Count("key 37") == 1; }));
  std::vector<std::string> keys = Events(a);
  std::erase_if(keys, [](const std::string& e) { return e.rfind("key", 0) != 0; });
  // A modifier's own press carries the state from before it.
  EXPECT_EQ(keys, (std::vector<std::string>{"key 65 'a'", "key 16 ''", "key 65 'A' S", "key 37 ''"}));
}

TEST_F(X11WindowTest, CursorShapesAreRestorable) {
  Open();
  EXPECT_EQ(g->SetMouseCursor(kCursorSizeNWSE), kCursorArrow);
  const ECursor previous = g->SetMouseCursor(kCursorSizeNWSE);
  EXPECT_EQ(g->SetMouseCursor(previous), kCursorSizeNWSE);
  EXPECT_EQ(g->SetMouseCursor(kCursorArrow), previous);
  g->HideMouseCursor(true);
  g->HideMouseCursor(false);
}

TEST_F(X11WindowTest, ClipboardWorksBothWays) {
  Open();
  Display* other = XOpenDisplay(nullptr);
  ASSERT_TRUE(other);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
  const Atom into = XInternAtom(other, "TEST_INTO", False);
  const Window requester = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);

  // The editor owns the clipboard; the display timer answers the other client.
  ASSERT_TRUE(g->SetTextInClipboard("h\xc3\xa9llo"));
  std::string text;
  EXPECT_TRUE(g->GetTextFromClipboard(text));
  EXPECT_EQ(text, "h\xc3\xa9llo");
  XConvertSelection(other, clipboard, utf8, into, requester, CurrentTime);
  XFlush(other);
  XEvent event{};
  do {
    XNextEvent(other, &event);
  } while (event.type != SelectionNotify);
  ASSERT_EQ(event.xselection.property, into);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(other, requester, into, 0, 1024, True, AnyPropertyType, &type, &format, &items,
                     &after, &data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), "h\xc3\xa9llo");
  XFree(data);

  // The other client owns it and answers on a thread of its own.
  XSetSelectionOwner(other, clipboard, requester, CurrentTime);
  XSync(other, False);
  std::atomic<bool> serve{true};
  std::thread owner([&] {
    while (serve) {
      while (XPending(other)) {
        XEvent request;
        XNextEvent(other, &request);
        if (request.type != SelectionRequest) continue;
        AnswerSelectionRequest(other, request.xselectionrequest, "world");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  text.clear();
  EXPECT_TRUE(g->GetTextFromClipboard(text));
  EXPECT_EQ(text, "world");
  serve = false;
  owner.join();

  // An owner that never answers: false, and the output is left alone.
  text = "unchanged";
  EXPECT_FALSE(g->GetTextFromClipboard(text));
  EXPECT_EQ(text, "unchanged");
  XDestroyWindow(other, requester);
  XCloseDisplay(other);
}

TEST_F(X11WindowTest, FilesDroppedThroughTheHostWindowReachTheControl) {
  Open();
  ASSERT_TRUE(WaitForPixel(20, 20, 0x00C800));
  Display* source = XOpenDisplay(nullptr);
  ASSERT_TRUE(source);
  const auto atom = [source](const char* name) { return XInternAtom(source, name, False); };
  const Window sourceWindow = XCreateSimpleWindow(source, DefaultRootWindow(source), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(source, atom("XdndSelection"), sourceWindow, CurrentTime);

  // The host window now forwards drags to the editor.
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(source, parent, atom("XdndProxy"), 0, 1, False, XA_WINDOW, &type, &format,
                     &items, &after, &data);
  ASSERT_EQ(items, 1u);
  const Window proxyWindow = Window(reinterpret_cast<long*>(data)[0]);
  XFree(data);
  EXPECT_EQ(proxyWindow, window);

  const auto send = [&](const char* message, long l1, long l2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = parent;  // the target; delivered to its proxy
    e.xclient.message_type = atom(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(sourceWindow);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    XSendEvent(source, proxyWindow, False, NoEventMask, &e);
    XFlush(source);
  };
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(source, window, DefaultRootWindow(source), 20, 20, &rootX, &rootY, &child);
  send("XdndEnter", 5L << 24, long(atom("text/uri-list")));
  send("XdndPosition", 0, (long(rootX) << 16) | (rootY & 0xFFFF));

  bool accepted = false, finished = false, succeeded = false;
  for (int i = 0; i < 2000 && !finished; ++i) {
    while (XPending(source)) {
      XEvent e;
      XNextEvent(source, &e);
      if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
        accepted = e.xclient.data.l[1] & 1;
        send("XdndDrop", 0, CurrentTime);
      } else if (e.type == SelectionRequest) {
        AnswerSelectionRequest(source, e.xselectionrequest, "file:///tmp/a%20b.txt\r\n");
      } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
        finished = true;
        succeeded = e.xclient.data.l[1] & 1;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(WaitFor([&] { return a->Count("drop") == 1; }));
  EXPECT_EQ(Events(a).back(), "drop /tmp/a b.txt");
  XDestroyWindow(source, sourceWindow);
  XCloseDisplay(source);
}

TEST_F(X11WindowTest, ClosingRestoresTheHostWindowsProperties) {
  Open();
  g->CloseWindow();
  EXPECT_FALSE(g->WindowIsOpen());
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(xt, parent, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
  ASSERT_EQ(items, 1u);
  EXPECT_EQ(type, XA_ATOM);
  EXPECT_EQ(reinterpret_cast<long*>(data)[0], 3);
  XFree(data);
  data = nullptr;
  XGetWindowProperty(xt, parent, proxy, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
  EXPECT_EQ(type, Atom(None)) << "the proxy property was absent before";
  if (data) XFree(data);
}

TEST_F(X11WindowTest, OpensAndClosesRepeatedly) {
  for (int i = 0; i < 200; ++i) {
    Open();
    if (i % 50 == 0) {
      EXPECT_TRUE(WaitForPixel(20, 20, 0x00C800)) << "round " << i;
    }
    g.reset();
  }
  Window root, parentReturn, *children = nullptr;
  unsigned count = 0;
  XQueryTree(xt, parent, &root, &parentReturn, &children, &count);
  EXPECT_EQ(count, 0u) << "no window is left behind";
  if (children) XFree(children);
}

// The text field: keyboard focus while it is open, editing by keys, mouse and
// clipboard, keys it does not use forwarded to the window that had the focus,
// the error colour of refused text, and the three ways of closing it.
TEST_F(X11WindowTest, TextFieldEditsCommitsAndCancels) {
  Open();
  ASSERT_TRUE(WaitForPixel(20, 20, 0x00C800));
  ASSERT_TRUE(g->LoadFont("Roboto-Regular", gfxtest::kRobotoPath));
  XSelectInput(xt, parent, KeyPressMask);
  XSetInputFocus(xt, parent, RevertToPointerRoot, CurrentTime);
  XSync(xt, False);

  std::vector<std::string> commits;
  int cancels = 0;
  bool accept = false;
  const IRECT field(10, 35, 90, 55);
  const auto openField = [&](const std::string& text) {
    auto lock = g->LockWindow();
    g->OpenTextEntry(field, text, [&](const std::string& t) {
      commits.push_back(t);
      return accept;
    }, [&] { ++cancels; });
  };
  const auto fieldText = [&] {
    auto lock = g->LockWindow();
    return g->GetTextEntry().GetEditText();
  };
  const auto waitForText = [&](const std::string& expected) {
    for (int i = 0; i < 1000 && fieldText() != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fieldText();
  };
  const auto focus = [&] {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(xt, &focused, &revert);
    return focused;
  };
  const auto press = [&](KeySym key, std::initializer_list<KeySym> modifiers = {}) {
    for (KeySym m : modifiers) Key(m, true);
    Key(key, true);
    Key(key, false);
    for (KeySym m : modifiers) Key(m, false);
  };
  const auto clipboard = [&] {
    std::string text;
    g->GetTextFromClipboard(text);
    return text;
  };

  openField("-12.0 dB");
  EXPECT_EQ(focus(), window) << "the open field has the keyboard";
  EXPECT_TRUE(WaitForPixel(85, 45, 0xFAFAF6)) << "drawn over the controls";
  press(XK_minus);  // replaces the text, which opened selected
  press(XK_1);
  press(XK_8);
  EXPECT_EQ(waitForText("-18"), "-18");
  press(XK_Left, {XK_Shift_L});
  press(XK_Left, {XK_Shift_L});
  press(XK_c, {XK_Control_L});
  press(XK_End);
  press(XK_v, {XK_Control_L});
  EXPECT_EQ(waitForText("-1818"), "-1818");
  EXPECT_EQ(clipboard(), "18");
  press(XK_Home);
  press(XK_Delete);
  press(XK_Right);
  press(XK_BackSpace);
  EXPECT_EQ(waitForText("818"), "818");
  press(XK_a, {XK_Control_L});
  press(XK_x, {XK_Control_L});
  EXPECT_EQ(waitForText(""), "");
  EXPECT_EQ(clipboard(), "818");
  press(XK_v, {XK_Control_L});
  press(XK_v, {XK_Control_L});
  EXPECT_EQ(waitForText("818818"), "818818");

  // The mouse: a press at the left edge puts the caret first, a drag to the
  // right selects up to where it ends.
  press(XK_Left);
  press(XK_Left);
  ASSERT_TRUE(WaitFor([&] { return g->GetTextEntry().GetCaret() == 4; }));
  MoveTo(11, 45);
  Button(Button1, true);
  MoveTo(89, 45);
  Button(Button1, false);
  EXPECT_TRUE(WaitFor([&] {
    const ITextEntryControl& entry = g->GetTextEntry();
    return entry.GetAnchor() == 0 && entry.GetCaret() == 6;
  }));
  EXPECT_EQ(a->Count("down"), 0) << "the press stayed in the field";

  // A key the field has no use for goes to the window that had the focus.
  press(XK_F5);
  bool forwarded = false;
  for (int i = 0; i < 1000 && !forwarded; ++i) {
    while (XPending(xt)) {
      XEvent e;
      XNextEvent(xt, &e);
      forwarded |= e.type == KeyPress && e.xkey.window == parent && e.xkey.send_event &&
                   e.xkey.keycode == XKeysymToKeycode(xt, XK_F5);
    }
    if (!forwarded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(forwarded);

  // Refused text: the field stays, in its error colour, until the text changes.
  press(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return g->GetTextEntry().InError(); }));
  EXPECT_TRUE(WaitForPixel(85, 45, 0xFFC4BE));
  EXPECT_EQ(commits, std::vector<std::string>{"818818"});
  press(XK_9);
  EXPECT_TRUE(WaitFor([&] { return !g->GetTextEntry().InError(); }));
  EXPECT_TRUE(WaitForPixel(85, 45, 0xFAFAF6));

  // Taken text closes it: focus back, the artwork under it repainted.
  accept = true;
  press(XK_KP_Enter);
  ASSERT_TRUE(WaitFor([&] { return !g->TextEntryIsOpen(); }));
  EXPECT_EQ(commits.back(), "9");
  EXPECT_EQ(focus(), parent);
  EXPECT_TRUE(WaitForPixel(85, 45, 0x0000FF));
  EXPECT_TRUE(WaitForPixel(20, 40, 0x0000FF));

  // Escape cancels; a click elsewhere commits and goes no further.
  openField("x");
  press(XK_Escape);
  ASSERT_TRUE(WaitFor([&] { return !g->TextEntryIsOpen(); }));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(commits.size(), 2u);
  openField("y");
  MoveTo(20, 20);
  Click(Button1);
  ASSERT_TRUE(WaitFor([&] { return !g->TextEntryIsOpen(); }));
  EXPECT_EQ(commits.back(), "y");
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(a->Count("down"), 0);
  EXPECT_EQ(focus(), parent);
}

TEST(X11WindowWithoutServer, OpeningFailsCleanly) {
  const char* saved = std::getenv("DISPLAY");
  const std::string restore = saved ? saved : "";
  setenv("DISPLAY", ":4242", 1);
  gfxtest::RecordingDelegate delegate;
  IGfxX11 g(delegate, 100, 60);
  EXPECT_EQ(g.OpenWindow(nullptr), nullptr);
  EXPECT_FALSE(g.WindowIsOpen());
  EXPECT_EQ(delegate.layouts, 0);
  if (saved) {
    setenv("DISPLAY", restore.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
