// The fixture of the real-window editor tests: the built module loaded through
// the project's host acting as a DAW, a parent window of the test's own on a
// real X server, the host's order of clap.gui calls, XTest pointer input and
// screenshots of the editor's window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace editortest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `condition` for up to `limit`; the X server and the editor's timers
// work asynchronously, so results are awaited, never timed.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefsDir = fs::temp_directory_path() / ("vantor-gui-prefs-" + std::to_string(::getpid()));
    fs::remove_all(prefsDir);
    setenv("XDG_CONFIG_HOME", prefsDir.c_str(), 1);
    std::string error;
    module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
  }
  void TearDown() override {
    if (gui && plugin) gui->destroy(plugin->clap());
    plugin.reset();
    if (display) {
      if (parent) XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
    fs::remove_all(prefsDir);
  }
  void CreatePlugin() {
    std::string error;
    plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
    ASSERT_TRUE(plugin) << error;
    gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
  }
  // A host window mapped at (x, y) of the screen.
  Window MakeParent(int x, int y) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 1600, 600, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
  }
  // The host's own window, mapped at the screen's top-left corner, so that
  // screen and editor coordinates agree.
  bool OpenParent() {
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    parent = MakeParent(0, 0);
    return true;
  }
  // The host's usual order up to a shown editor.
  void OpenEditor(double scale = 1.0) { OpenEditorIn(*plugin, gui, parent, scale); }
  void OpenEditorIn(clapHost::PluginInstance& instance, const clap_plugin_gui_t* ext, Window host, double scale = 1.0) {
    ASSERT_TRUE(ext->is_api_supported(instance.clap(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(ext->create(instance.clap(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(ext->set_scale(instance.clap(), scale));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ext->get_size(instance.clap(), &w, &h));
    clap_window_t window{CLAP_WINDOW_API_X11, {}};
    window.x11 = host;
    ASSERT_TRUE(ext->set_parent(instance.clap(), &window));
    ASSERT_TRUE(ext->show(instance.clap()));
  }
  // The editor's window: the only child of `host`.
  Window Child(Window host = 0) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, host ? host : parent, &root, &up, &children, &count)) return 0;
    const Window child = count == 1 ? children[0] : 0;
    if (children) XFree(children);
    return child;
  }
  std::pair<int, int> ChildSize(Window host = 0) {
    const Window child = Child(host);
    XWindowAttributes a{};
    if (!child || !XGetWindowAttributes(display, child, &a)) return {0, 0};
    return {a.width, a.height};
  }
  // A screenshot of the editor's pixels in the rectangle (RGB, row by row);
  // empty when the window is missing or too small.
  std::vector<unsigned long> Pixels(int x, int y, int w, int h, Window host = 0) {
    const Window child = Child(host);
    if (!child) return {};
    XImage* image = XGetImage(display, child, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
  }
  unsigned long PixelAt(int x, int y, Window host = 0) {
    const std::vector<unsigned long> pixel = Pixels(x, y, 1, 1, host);
    return pixel.empty() ? 0 : pixel[0];
  }
  // The editor drew its background: the top-left corner is neither black nor empty.
  bool BackgroundShown(Window host = 0) { return PixelAt(2, 2, host) != 0; }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(40ms);
  }
  void Button(bool press, unsigned button = 1) {
    XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(40ms);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Button(true);
    Button(false);
  }
  // Two clicks as fast as the server takes them, well inside the double-click time.
  void DoubleClick(int x, int y) {
    MoveTo(x, y);
    // One flush for all four: the server stamps them back to back, so they
    // stay a double-click however long a round trip takes on a loaded machine.
    for (int i = 0; i < 4; ++i) XTestFakeButtonEvent(display, 1, i % 2 == 0 ? True : False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(40ms);
  }
  // Wheel notches at (x, y): positive turns up (button 4), negative down.
  void Wheel(int x, int y, int notches) {
    MoveTo(x, y);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
      XTestFakeButtonEvent(display, button, True, CurrentTime);
      XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
  }

  clapHost::Host host;
  std::shared_ptr<clapHost::Module> module;
  std::unique_ptr<clapHost::PluginInstance> plugin;
  const clap_plugin_gui_t* gui = nullptr;
  Display* display = nullptr;
  Window parent = 0;
  fs::path prefsDir;
};

}  // namespace editortest
