// Shared helpers for graphics tests: a recording delegate, a control that logs
// its input and fills its bounds, PNG fixtures and pixel unpacking.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/IControl.h"
#include "gfx/IGfxBackend.h"
#include "gfx/IGfxContextDelegate.h"

namespace gfxtest {

using namespace trellis::gfx;

// One pixel split into 0..255 channels so tests can compare and print them; the field order
// follows the 32-bit ARGB word it is unpacked from.
struct Rgba {
  int a, r, g, b;  // premultiplied, as stored
};

// Splits a 32-bit ARGB word by shifting out one byte per channel, with alpha in the top byte; for
// example 0x80800000 gives a 128, r 128, g 0, b 0.
inline Rgba Unpack(uint32_t argb) {
  return {int(argb >> 24), int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}

// True when every channel differs by at most tolerance. The default of 2 leaves room for rounding,
// so an expected (255, 128, 0, 127) also accepts a measured red of 126 to 130.
inline bool Near(const Rgba& p, const Rgba& q, int tolerance = 2) {
  return std::abs(p.a - q.a) <= tolerance && std::abs(p.r - q.r) <= tolerance &&
         std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

// Formats a pixel for failure messages, for example "(a 255, r 128, g 0, b 127)".
inline std::string Describe(const Rgba& p) {
  return "(a " + std::to_string(p.a) + ", r " + std::to_string(p.r) + ", g " + std::to_string(p.g) +
         ", b " + std::to_string(p.b) + ")";
}

// Records what the context tells the host instead of acting on it. Parameter gestures, values and
// context-menu requests go into log as text, resize requests go into resizes, and layout and open
// calls go into counters, so tests can compare them with expected sequences.
class RecordingDelegate : public IGfxContextDelegate {
 public:
  // Entries read "begin 3" and "end 3", so a gesture shows up in log as a bracketing pair.
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("end " + std::to_string(paramIdx)); }
  // std::to_string prints doubles with six decimals, so a value of 1 on parameter 0 is logged as
  // "value 0 1.000000".
  void SendParameterValueFromUI(int paramIdx, double value) override {
    log.push_back("value " + std::to_string(paramIdx) + " " + std::to_string(value));
  }
  // Clamps each side into 10..2000 in place and returns whether the request was already inside.
  // For example, 5000 x 60 becomes 2000 x 60 and the call returns false.
  bool ConstrainEditorResize(int& width, int& height) const override {
    const bool inside = width >= 10 && width <= 2000 && height >= 10 && height <= 2000;
    width = std::clamp(width, 10, 2000);
    height = std::clamp(height, 10, 2000);
    return inside;
  }
  // Records the requested size and always accepts it; the third argument is ignored.
  bool EditorResizeFromUI(int w, int h, bool) override {
    resizes.push_back({w, h});
    return true;
  }
  // Counts layouts and then runs the test's layout callback if one is set, so a test can attach
  // controls at layout time.
  void LayoutUI(IGfxContext* graphics) override {
    ++layouts;
    if (layout) layout(graphics);
  }
  void OnUIOpen() override { ++uiOpens; }
  // Logs the request; the return value is taken from hostMenu so a test can choose the answer.
  bool OnParamContextMenu(int paramIdx, float, float) override {
    log.push_back("menu " + std::to_string(paramIdx));
    return hostMenu;
  }
  // Defaults step by a quarter per index: parameter 0 defaults to 0 and parameter 2 to 0.5. A
  // negative index still writes a value but reports no default.
  bool GetParamDefaultNormalized(int paramIdx, double& normalized) const override {
    normalized = 0.25 * paramIdx;
    return paramIdx >= 0;
  }

  // One string per delegate call, in call order.
  std::vector<std::string> log;
  std::vector<std::pair<int, int>> resizes;
  // May stay empty, in which case LayoutUI only counts.
  std::function<void(IGfxContext*)> layout;
  int layouts = 0, uiOpens = 0;
  bool hostMenu = false;
};

// Logs every input call as "<what> x,y [LRSCA]" and fills its bounds on Draw.
class RecordingControl : public IControl {
 public:
  // Defaults to no parameter and an opaque green fill, so the control stands out against a blue
  // background in pixel checks.
  explicit RecordingControl(const IRECT& bounds, int paramIdx = kNoParameter,
                            IColor fill = IColor(255, 0, 200, 0))
      : IControl(bounds, paramIdx), fillColor(fill) {}

  void OnMouseDown(float x, float y, const IMouseMod& m) override { Log("down", x, y, m); }
  void OnMouseUp(float x, float y, const IMouseMod& m) override { Log("up", x, y, m); }
  // Besides logging, keeps the last deltas so tests can check what the context passed in.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& m) override {
    Log("drag", x, y, m);
    lastDX = dX;
    lastDY = dY;
  }
  // Forwards to the base after logging so IControl's own double-click handling still runs; the
  // context tests expect this to restore a parameter's default.
  void OnMouseDblClick(float x, float y, const IMouseMod& m) override {
    Log("dbl", x, y, m);
    IControl::OnMouseDblClick(x, y, m);
  }
  void OnMouseWheel(float x, float y, const IMouseMod& m, float d) override {
    Log("wheel", x, y, m);
    lastWheel = d;
  }
  // Calls the base first so the control's mouse-over state is updated before tests read
  // GetMouseIsOver.
  void OnMouseOver(float x, float y, const IMouseMod& m) override {
    IControl::OnMouseOver(x, y, m);
    Log("over", x, y, m);
  }
  void OnMouseOut() override {
    IControl::OnMouseOut();
    events.push_back("out");
  }
  // Logs the key code and position; the return value comes from handlesKeys and tells the context
  // whether the key was taken.
  bool OnKeyDown(float x, float y, const trellis::IKeyPress& key) override {
    events.push_back("key " + std::to_string(key.VK) + " " + Coords(x, y));
    return handlesKeys;
  }
  void OnDrop(const char* path) override { events.push_back(std::string("drop ") + path); }
  // Only controls with dropTarget set claim drops.
  bool IsDropTarget() const override { return dropTarget; }
  // Lifecycle hooks log just their names, so the attach order can be compared as a list.
  void OnInit() override { events.push_back("init"); }
  void OnResize() override { events.push_back("resize"); }
  void OnRescale() override { events.push_back("rescale"); }
  void OnAttached() override { events.push_back("attached"); }
  // Counts draws and paints the whole bounds, so surface pixels show which control was drawn last
  // at each point.
  void Draw(IGfxContext& g) override {
    ++draws;
    g.FillRect(fillColor, mRECT);
  }

  // %g drops trailing zeros, so (15, 20) prints as "15,20" and (9.25, 0) as "9.25,0".
  static std::string Coords(float x, float y) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", double(x), double(y));
    return text;
  }
  // Appends modifier letters in the fixed order L, R, S, C, A and leaves out the space when none
  // are set, as in "down 15,20 L" or "over 15,20".
  void Log(const char* what, float x, float y, const IMouseMod& m) {
    std::string mods;
    if (m.L) mods += 'L';
    if (m.R) mods += 'R';
    if (m.S) mods += 'S';
    if (m.C) mods += 'C';
    if (m.A) mods += 'A';
    events.push_back(std::string(what) + " " + Coords(x, y) + (mods.empty() ? "" : " " + mods));
  }
  // Counts events that start with prefix. rfind at position 0 can only match at the start, so
  // "down" counts "down 15,20 L" but never an "up" entry.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }

  IColor fillColor;
  // One entry per call, in arrival order; tests clear it to look at a single step.
  std::vector<std::string> events;
  int draws = 0;
  float lastDX = 0, lastDY = 0, lastWheel = 0;
  // Default true: keys are taken unless a test turns this off.
  bool handlesKeys = true;
  bool dropTarget = false;
};

// A backend that counts frames, for tests of the drawing cycle.
class CountingBackend : public IGfxBackend {
 public:
  using IGfxBackend::IGfxBackend;
  // Counts each frame before the base begins it.
  void BeginFrame() override {
    ++frames;
    IGfxBackend::BeginFrame();
  }
  // Gives tests access to the pixel regions the base recorded for the current frame.
  const std::vector<IRECT>& RegionsPx() const { return FrameRegionsPx(); }
  int frames = 0;
};

// Writes a PNG whose pixel (x, y) has colour f(x, y) (opaque 0xRRGGBB).
template <typename ColorOf>
void WritePng(const std::string& path, int w, int h, ColorOf f) {
  // cairo ARGB32 pixels are native-endian 32-bit words, so copying a uint32_t puts alpha in the
  // top byte as cairo expects.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo needs a flush before its data is touched directly and mark_dirty afterwards, or it may
  // keep stale cached contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows start stride bytes apart, which can be more than w * 4, so rows are addressed by stride.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Forces full alpha and keeps only the low 24 bits of f, so no premultiplication is needed;
      // f returning 0x123456 stores 0xFF123456.
      const uint32_t pixel = 0xFF000000u | (uint32_t(f(x, y)) & 0xFFFFFFu);
      std::memcpy(data + y * stride + x * 4, &pixel, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// The text tests skip themselves when this file is absent.
inline const char* kRobotoPath = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

}  // namespace gfxtest
