// When the editor's face reaches the host's window: by the time set_parent
// (or show after a hide) returns, the whole first frame is on it, read back
// from the server through the test's own connection as a screen capture
// would; and a window shown again after a hide draws from the artwork the
// first opening decoded.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

// The host window's pixels where the editor sits (RGB, row by row).
std::vector<unsigned long> HostPixels(Display* display, Window host, int w, int h) {
  XSync(display, False);
  XImage* image = XGetImage(display, host, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<unsigned long> pixels;
  pixels.reserve(size_t(w) * size_t(h));
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return pixels;
}

// Pixels of `a` unlike those of `b`, in per cent.
double PercentDifferent(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size() || a.empty()) return 100.0;
  size_t different = 0;
  for (size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
  return 100.0 * double(different) / double(a.size());
}

bool SetParent(const clap_plugin_gui_t* gui, const clap_plugin_t* plugin, Window parent) {
  clap_window_t window{CLAP_WINDOW_API_X11, {}};
  window.x11 = parent;
  return gui->set_parent(plugin, &window);
}

// The face after it has settled: what every earlier capture must already show.
std::vector<unsigned long> SettledFace(Display* display, Window host, int w, int h) {
  std::vector<unsigned long> previous, now = HostPixels(display, host, w, h);
  for (int i = 0; i < 20 && now != previous; ++i) {
    std::this_thread::sleep_for(100ms);
    previous = std::move(now);
    now = HostPixels(display, host, w, h);
  }
  return now;
}

TEST_F(GuiTest, TheWholeFaceIsOnTheHostsWindowWhenSetParentAndShowReturn) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_TRUE(gui->create(plugin->clap(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui->set_scale(plugin->clap(), scale));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(plugin->clap(), &w, &h));
    ASSERT_TRUE(SetParent(gui, plugin->clap(), parent));
    const std::vector<unsigned long> first = HostPixels(display, parent, int(w), int(h));
    ASSERT_TRUE(gui->show(plugin->clap()));
    const std::vector<unsigned long> settled = SettledFace(display, parent, int(w), int(h));
    ASSERT_FALSE(settled.empty());
    EXPECT_GT(std::count_if(settled.begin(), settled.end(), [](unsigned long p) { return p != 0; }),
              ptrdiff_t(settled.size() * 9 / 10))
        << "the face is not on the host's window";
    EXPECT_EQ(PercentDifferent(first, settled), 0.0) << "set_parent returned before the whole face was drawn";

    ASSERT_TRUE(gui->hide(plugin->clap()));
    EXPECT_GT(PercentDifferent(HostPixels(display, parent, int(w), int(h)), settled), 90.0) << "hidden";
    ASSERT_TRUE(gui->show(plugin->clap()));
    EXPECT_EQ(PercentDifferent(HostPixels(display, parent, int(w), int(h)), settled), 0.0)
        << "show returned before the whole face was drawn";
    gui->destroy(plugin->clap());
    plugin.reset();
  }
  gui = nullptr;
}

// The artwork is taken away while the editor is hidden: shown again, it
// still draws its face, from what it decoded before. Destroying the editor
// frees that, so a new one looks for the files again.
TEST_F(GuiTest, AnEditorShownAgainDrawsFromTheArtworkItDecoded) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const fs::path installDir = prefsDir / "install";  // removed with the preferences
  fs::create_directories(installDir);
  fs::copy_file(VANTOR_MODULE_PATH, installDir / "Vantor.clap");
  fs::copy(VANTOR_RESOURCES_DIR, installDir / "Vantor.resources", fs::copy_options::recursive);
  std::string error;
  module = clapHost::Module::load((installDir / "Vantor.clap").string(), &error);
  ASSERT_TRUE(module) << error;
  ASSERT_NO_FATAL_FAILURE(CreatePlugin());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  const std::vector<unsigned long> face = SettledFace(display, parent, 700, 249);

  ASSERT_TRUE(gui->hide(plugin->clap()));
  for (const auto& entry : fs::directory_iterator(installDir / "Vantor.resources")) {
    if (entry.path().extension() == ".png") fs::remove(entry.path());
  }
  ASSERT_TRUE(gui->show(plugin->clap()));
  EXPECT_EQ(PercentDifferent(SettledFace(display, parent, 700, 249), face), 0.0) << "shown again without its artwork";

  gui->destroy(plugin->clap());
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  EXPECT_GT(PercentDifferent(SettledFace(display, parent, 700, 249), face), 50.0)
      << "a new editor still drew the artwork a destroyed one had decoded";
}

}  // namespace
}  // namespace editortest
