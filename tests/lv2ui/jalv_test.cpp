// The editor in a real LV2 host: jalv (GTK 3) on a dummy JACK server shows
// the whole editor in its window, its window follows the editor's corner
// grip, and a drag on a control changes jalv's own port value, read back
// from the preset jalv saves through its menu.
// Skipped without an X display, jalv.gtk3 or jackd.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace lv2uitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// A child process of the test, stopped (by its id) when the object goes.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const fs::path& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { Stop(); }
  bool Running() {
    if (mPid <= 0) return false;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) mPid = -1;
    return mPid > 0;
  }
  void Stop() {
    if (!Running()) return;
    kill(mPid, SIGTERM);
    if (!Eventually([&] { return !Running(); }, 5000ms)) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
};

class JalvTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VANTOR_SANITIZED_MODULE
    GTEST_SKIP() << "a sanitizer build's module needs its runtime loaded first, which jalv does not";
#endif
    jalv = FindProgram("jalv.gtk3");
    jackd = FindProgram("jackd");
    if (jalv.empty() || jackd.empty()) GTEST_SKIP() << "jalv.gtk3 or jackd is not installed";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    home = fs::temp_directory_path() / ("vantor-jalv-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    server = "vantor-lv2ui-" + std::to_string(::getpid());
  }
  void TearDown() override {
    host.reset();
    jack.reset();
    if (display) XCloseDisplay(display);
    if (!home.empty()) fs::remove_all(home);
  }

  std::vector<std::string> HostEnvironment() const {
    return {"JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1", "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "LV2_PATH=" + fs::path(VANTOR_LV2_BUNDLE_DIR).parent_path().string(), "GDK_BACKEND=x11",
            "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"};
  }

  // jalv needs the server up; it gives up at once when it is not, so it is
  // started again until its window shows the editor.
  bool StartHostShowingEditor(const char* uri) {
    jack = std::make_unique<Process>(std::vector<std::string>{jackd, "-n", server, "-d", "dummy", "-r", "48000", "-p",
                                                              "256"},
                                     HostEnvironment(), home / "jackd.log");
    return Eventually(
        [&] {
          if (!host || !host->Running())
            host = std::make_unique<Process>(std::vector<std::string>{jalv, uri}, HostEnvironment(), home / "jalv.log");
          editor = FindWindow(DefaultRootWindow(display), [&](Window w, const XWindowAttributes& a) {
            return a.width == 700 && a.height == 249 && a.map_state == IsViewable && Children(w).empty();
          });
          top = FindTopLevel("Vantor");
          return editor != 0 && top != 0;
        },
        30000ms);
  }

  std::vector<Window> Children(Window w) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, w, &root, &up, &children, &count)) list.assign(children, children + count);
    if (children) XFree(children);
    return list;
  }
  Window FindWindow(Window from, const std::function<bool(Window, const XWindowAttributes&)>& match) {
    for (Window child : Children(from)) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, child, &a) && match(child, a)) return child;
      if (Window found = FindWindow(child, match)) return found;
    }
    return 0;
  }
  Window FindTopLevel(const std::string& title) {
    for (Window child : Children(DefaultRootWindow(display))) {
      char* name = nullptr;
      const bool same = XFetchName(display, child, &name) && name && title == name;
      if (name) XFree(name);
      if (same) return child;
    }
    return 0;
  }
  // Root coordinates of a window's point.
  std::pair<int, int> OnScreen(Window w, int x, int y) {
    int rx = 0, ry = 0;
    Window unused = 0;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &unused);
    return {rx, ry};
  }
  void MoveTo(std::pair<int, int> p) {
    XTestFakeMotionEvent(display, DefaultScreen(display), p.first, p.second, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(60ms);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(60ms);
  }
  void Click(std::pair<int, int> p) {
    MoveTo(p);
    Button(true);
    Button(false);
  }
  // Letters, digits, '/', '-' and '.'.
  void Type(const std::string& text) {
    for (char c : text) {
      const char key[2] = {c, 0};
      const char* name = c == '/' ? "slash" : c == '-' ? "minus" : c == '.' ? "period" : key;
      const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
      std::this_thread::sleep_for(30ms);
    }
  }
  std::string HostLog() {
    std::ifstream in(home / "jalv.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string jalv, jackd, server;
  fs::path home;
  Display* display = nullptr;
  std::unique_ptr<Process> jack, host;
  Window editor = 0, top = 0;
};

TEST_F(JalvTest, ShowsTheWholeEditorAndADragChangesJalvsPortValue) {
  ASSERT_TRUE(StartHostShowingEditor("https://quillmere.audio/plugins/vantor")) << HostLog();

  // The whole editor, drawn: its size, and the many colours of its artwork
  // from corner to corner (an empty or half-drawn window has few).
  std::set<unsigned long> colours;
  std::set<unsigned long> lastRowColours;
  ASSERT_TRUE(Eventually(
      [&] {
        XImage* image = XGetImage(display, editor, 0, 0, 700, 249, AllPlanes, ZPixmap);
        if (!image) return false;
        colours.clear();
        lastRowColours.clear();
        for (int y = 0; y < 249; y += 3)
          for (int x = 0; x < 700; x += 3) colours.insert(XGetPixel(image, x, y) & 0xFFFFFF);
        for (int x = 0; x < 700; ++x) lastRowColours.insert(XGetPixel(image, x, 240) & 0xFFFFFF);
        XDestroyImage(image);
        return colours.size() > 500 && lastRowColours.size() > 20;
      },
      10000ms))
      << colours.size() << " colours, " << lastRowColours.size() << " near the bottom";

  // Parallel's knob at (366, 223) of the editor, dragged up.
  MoveTo(OnScreen(editor, 366, 223));
  Button(true);
  for (int step = 1; step <= 4; ++step) MoveTo(OnScreen(editor, 366, 223 - step * 12));
  Button(false);
  std::this_thread::sleep_for(300ms);

  // The corner grip dragged out to 126 % snaps to 125 %, and jalv's window
  // follows the editor's request.
  MoveTo(OnScreen(editor, 690, 240));
  Button(true);
  for (int step = 1; step <= 6; ++step) MoveTo(OnScreen(editor, 690 + step * 30, 240 + step * 10));
  Button(false);
  XWindowAttributes grown{}, hostWindow{};
  EXPECT_TRUE(Eventually(
      [&] {
        return XGetWindowAttributes(display, editor, &grown) && XGetWindowAttributes(display, top, &hostWindow) &&
               grown.width == 875 && grown.height == 311 && hostWindow.width == 875;
      },
      5000ms))
      << grown.width << " x " << grown.height << " in a window " << hostWindow.width << " wide";

  // jalv's Presets menu > Save Preset..., named "uitest": jalv writes the
  // values of its ports into the preset.
  // A menu that opened while the window was still settling may not take the
  // click: the menu is asked for again.
  Window dialog = 0;
  for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
    std::this_thread::sleep_for(500ms);
    Click(OnScreen(top, 63, 12));
    std::this_thread::sleep_for(300ms);
    Click(OnScreen(top, 110, 37));
    Eventually([&] { return (dialog = FindTopLevel("Save Preset")) != 0; }, 2000ms);
  }
  ASSERT_NE(dialog, 0u) << "jalv's Save Preset dialog did not open";
  // The dialog settles on its size after it maps.
  XWindowAttributes a{}, before{};
  ASSERT_TRUE(Eventually(
      [&] {
        before = a;
        std::this_thread::sleep_for(200ms);
        return XGetWindowAttributes(display, dialog, &a) && a.map_state == IsViewable && a.width == before.width &&
               a.height == before.height;
      },
      5000ms));
  // A full path: the dialog's own folder is the user's real home.
  Type((home / "uitest").string());
  std::this_thread::sleep_for(200ms);
  Click(OnScreen(dialog, a.width - 50, a.height - 25));  // Save

  const fs::path preset = home / "Vantor_uitest.preset.lv2" / "uitest.ttl";
  ASSERT_TRUE(Eventually([&] { return fs::exists(preset) && fs::file_size(preset) > 0; }, 5000ms)) << HostLog();
  std::this_thread::sleep_for(200ms);
  std::ifstream in(preset);
  const std::string ttl(std::istreambuf_iterator<char>(in), {});
  const auto portValue = [&](const std::string& symbol) -> std::optional<double> {
    std::smatch m;
    const std::regex pattern("lv2:symbol \"" + symbol + "\" ;\\s*pset:value ([-0-9.e+]+)");
    if (!std::regex_search(ttl, m, pattern)) return std::nullopt;
    return std::stod(m[1]);
  };
  ASSERT_TRUE(portValue("parallel")) << ttl;
  EXPECT_GT(*portValue("parallel"), 5.0) << "Parallel in percent, turned up from 0";
  EXPECT_EQ(portValue("threshold"), 0.0) << "only the dragged control moved";
  EXPECT_EQ(portValue("hires"), 0.0);
}

}  // namespace
}  // namespace lv2uitest
