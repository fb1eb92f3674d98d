// Shared pieces of the editor tests: an editor delegate with Vantor's own
// parameters that records what reaches the host side, and an offscreen
// graphics context whose "window" is its cairo surface.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/IGfxBackend.h"
#include "gfx/controls/IGfxEditorDelegate.h"
#include "plugin/ParameterTable.h"

namespace editortest {

using namespace trellis::gfx;

// Opens by creating its surface, then runs the layout and the first value
// push, as the X11 window does once its surface exists.
class OffscreenGraphics : public IGfxBackend {
 public:
  OffscreenGraphics(IGfxContextDelegate& delegate, int width, int height, float scale)
      : IGfxBackend(delegate, width, height, 60, scale) {}

  void* OpenWindow(void*) override {
    OnViewInitialized(nullptr);
    GetDelegate()->LayoutUI(this);
    GetDelegate()->OnUIOpen();
    SetAllControlsDirty();
    open = true;
    return this;
  }
  void CloseWindow() override { open = false; }
  bool WindowIsOpen() override { return open; }

  // Draws every dirty control; returns whether anything was drawn.
  bool DrawDirty() {
    IRECTList rects;
    if (!IsDirty(rects)) return false;
    Draw(rects);
    return true;
  }
  // Redraws the whole editor.
  void DrawAll() {
    SetAllControlsDirty();
    DrawDirty();
  }
  bool SavePng(const std::string& path) const {
    return GetSurface() && cairo_surface_write_to_png(GetSurface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

  bool open = false;
};

// The editor delegate of the tests: Vantor's twelve parameters, gestures and
// values recorded as text.
class TestEditorDelegate : public IGfxEditorDelegate {
 public:
  TestEditorDelegate() : IGfxEditorDelegate(quillmere::kNumParams) { quillmere::InitVantorParams(*this); }

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("end " + std::to_string(paramIdx)); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    log.push_back("value " + std::to_string(paramIdx));
    IGfxEditorDelegate::SendParameterValueFromUI(paramIdx, normalizedValue);
  }
  bool EditorResizeFromUI(int widthPx, int heightPx, bool) override {
    resizes.emplace_back(widthPx, heightPx);
    return true;
  }
  void OnUIClose() override { ++closes; }

  // Entries that start with `prefix`.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& entry : log) n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> log;
  std::vector<std::pair<int, int>> resizes;
  int closes = 0;
};

// Runs the test with the built resource folder as working directory, where
// the resource lookup falls back to when the test binary has no bundle.
class ResourceDirectory {
 public:
  explicit ResourceDirectory(const char* directory) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer)) mPrevious = buffer;
    ok = chdir(directory) == 0;
  }
  ~ResourceDirectory() {
    if (!mPrevious.empty() && chdir(mPrevious.c_str()) != 0) std::abort();
  }
  bool ok = false;

 private:
  std::string mPrevious;
};

}  // namespace editortest
