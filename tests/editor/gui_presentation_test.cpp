// How an editor opened through the built module reaches the screen: as X
// images, with no GL library mapped into the host's process, unless the user
// asks for GL with VANTOR_EDITOR_GLX (the GLX run of these tests sets it, and
// then GL is what serves the window).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

// The GL, GLX and Mesa driver libraries mapped into this process.
std::vector<std::string> MappedGlLibraries() {
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const std::string file = path.substr(path.rfind('/') + 1);
    for (const char* name : {"libGL.", "libGLX", "libGLdispatch", "libEGL", "libOpenGL", "libglapi", "_dri.so",
                             "libgallium", "libLLVM", "mesa"}) {
      if (file.find(name) != std::string::npos) {
        if (found.empty() || found.back() != path) found.push_back(path);
        break;
      }
    }
  }
  return found;
}

bool GlRequested() {
  const char* value = std::getenv("VANTOR_EDITOR_GLX");
  return value && *value && std::strcmp(value, "0") != 0;
}

TEST_F(GuiTest, AnOpenEditorMapsNoGlLibraryUnlessAskedFor) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  CreatePlugin();
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    OpenEditor(scale);
    EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
    const std::vector<std::string> mapped = MappedGlLibraries();
    std::string list;
    for (const std::string& path : mapped) list += "\n  " + path;
    if (GlRequested()) {
      EXPECT_FALSE(mapped.empty()) << "VANTOR_EDITOR_GLX is set, but no GL library serves the window";
    } else {
      EXPECT_TRUE(mapped.empty()) << "GL libraries in the host:" << list;
    }
    gui->destroy(plugin->clap());
  }
  gui = nullptr;
}

}  // namespace
}  // namespace editortest
