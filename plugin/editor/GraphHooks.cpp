// The graph's side of the instance: whether it is shown and the history's
// span, remembered beside the display scale; opening and closing it from the
// face's control and from the host's menu, the window growing or shrinking
// by the panel (asked of the host first: a host that refuses keeps the
// editor as it was); and a host that gives the window the size of the face
// with or without the panel, which opens or closes it.
#include <algorithm>
#include <cmath>

#include "gfx/IGfxContext.h"
#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"
#include "plugin/editor/GraphPanel.h"
#include "plugin/vantor.h"

using namespace quillmere;

namespace {

// Whether the editor's width and `heightPt` at some draw scale give the
// host's pixels (within a pixel, as the window rounds them).
bool FitsLayout(const trellis::gfx::IGfxContext& g, int heightPt, int widthPx, int heightPx) {
  const float pixels = g.GetPlatformWindowScale();
  if (!(pixels > 0.f) || g.Width() <= 0) return false;
  const float scale = float(widthPx) / pixels / float(g.Width());
  if (scale < 0.5f || scale > 4.f) return false;
  const int height = int(float(int(float(heightPt) * scale)) * pixels);
  return std::abs(height - heightPx) <= 1;
}

}  // namespace

void vantor::LoadGraphPreferences() const {
  if (mGraphShown.load(std::memory_order_acquire) >= 0) return;
  prefs::GraphPreferences stored;
  stored.seconds = editor::kDefaultGraphSeconds;
  prefs::LoadGraphPreferences(editor::kPrefsIdentifier, stored);
  mGraphSeconds.store(editor::NearestGraphSpan(stored.seconds));
  mGraphShown.store(stored.shown ? 1 : 0, std::memory_order_release);
}

void vantor::SaveGraphPreferences() const {
  prefs::SaveGraphPreferences(editor::kPrefsIdentifier, {GraphShown(), GraphSeconds()});
}

bool vantor::GraphShown() const {
  LoadGraphPreferences();
  return mGraphShown.load(std::memory_order_acquire) == 1;
}

double vantor::GraphSeconds() const {
  LoadGraphPreferences();
  return mGraphSeconds.load();
}

bool vantor::ShowGraph(bool show) {
  if (show == GraphShown()) return true;
  if (EditorIsOpen()) {
    bool resized = false;
    WithEditor([&](trellis::gfx::IGfxContext& g) { resized = ResizeEditorForGraph(g, show, true); });
    if (!resized) return false;
  }
  mGraphShown.store(show ? 1 : 0, std::memory_order_release);
  SaveGraphPreferences();
  return true;
}

void vantor::SetGraphSeconds(double seconds) {
  LoadGraphPreferences();
  mGraphSeconds.store(editor::NearestGraphSpan(seconds));
  SaveGraphPreferences();
}

void vantor::RequestGraphShown(bool show) {
  runOnMainThread([this, show] {
    if (!isBeingDestroyed()) ShowGraph(show);
  });
}

void vantor::RequestGraphSeconds(double seconds) {
  // The picture follows at once; the file is written on the main thread.
  mGraphSeconds.store(editor::NearestGraphSpan(seconds));
  runOnMainThread([this] {
    if (!isBeingDestroyed()) SaveGraphPreferences();
  });
}

bool vantor::ResizeEditorForGraph(trellis::gfx::IGfxContext& g, bool show, bool askHost) {
  const int height = editor::EditorHeightPt(show);
  const float scale = g.GetDrawScale(), pixels = g.GetPlatformWindowScale();
  if (askHost) {
    const int widthPx = int(float(int(float(g.Width()) * scale)) * pixels);
    const int heightPx = int(float(int(float(height) * scale)) * pixels);
    if (!RequestEditorSizeOrKeep(widthPx, heightPx)) return false;
    // A host that answered at once with a size of its own for the new
    // layout has had it applied (OnParentWindowResize): that size stands.
    if (GraphShown() == show) return true;
  }
  mGraphShown.store(show ? 1 : 0, std::memory_order_release);
  editor::ShowGraphControls(g, show);
  // The size the host has agreed to: recorded already, so the resize asks nothing more.
  g.Resize(g.Width(), height, scale, askHost);
  return true;
}

int vantor::EditorHeightAtOpening(int) const { return editor::EditorHeightPt(GraphShown()); }

bool vantor::ConstrainEditorResize(int& width, int& height) const {
  if (!GraphShown()) return trellis::Plugin::ConstrainEditorResize(width, height);
  // The limits keep the face's: with the panel the heights grow with it.
  const double grow = double(editor::EditorHeightPt(true)) / double(editor::EditorHeightPt(false));
  const int minHeight = int(std::lround(GetMinHeight() * grow)), maxHeight = int(std::lround(GetMaxHeight() * grow));
  const bool inside = width >= GetMinWidth() && width <= GetMaxWidth() && height >= minHeight && height <= maxHeight;
  width = std::clamp(width, GetMinWidth(), GetMaxWidth());
  height = std::clamp(height, minHeight, maxHeight);
  return inside;
}

void vantor::OnParentWindowResize(int widthPx, int heightPx) {
  bool changed = false;
  WithEditor([&](trellis::gfx::IGfxContext& g) {
    const bool shown = GraphShown();
    if (FitsLayout(g, editor::EditorHeightPt(shown), widthPx, heightPx) ||
        !FitsLayout(g, editor::EditorHeightPt(!shown), widthPx, heightPx))
      return;
    changed = ResizeEditorForGraph(g, !shown, false);
  });
  if (changed) SaveGraphPreferences();
  trellis::Plugin::OnParentWindowResize(widthPx, heightPx);
}
