// clap.mini-curve-display/3 (draft): small curves the host draws in its mixer
// or device strip. The plug-in renders them (RenderMiniCurve); this side
// holds the host's table, tells the host that the curves change by
// themselves while it shows them, and passes changes on from the idle timer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

// Each entry resolves the instance with From and answers the host's call with a neutral value
// (zero, false or nothing) when the plug-in pointer does not resolve to an instance.
const clap_plugin_mini_curve_display IClapPlugin::sMiniCurveDisplay = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      IClapPlugin* self = From(plugin);
      return self ? self->miniCurveCount() : 0u;
    },
    [](const clap_plugin* plugin, clap_mini_curve_display_curve_data* curves, uint32_t size) noexcept -> uint32_t {
      IClapPlugin* self = From(plugin);
      return self ? self->miniCurveRender(curves, size) : 0u;
    },
    [](const clap_plugin* plugin, bool observed) noexcept {
      if (IClapPlugin* self = From(plugin)) self->miniCurveSetObserved(observed);
    },
    [](const clap_plugin* plugin, uint32_t index, char* xName, char* yName, uint32_t capacity) noexcept -> bool {
      IClapPlugin* self = From(plugin);
      return self && self->miniCurveAxisNames(index, xName, yName, capacity);
    },
};

// Asks the host for its table once and caches the answer, including a null one; the lookup flag is
// set only when a host with get_extension was present, so an earlier call returns null and a later
// call asks again.
const clap_host_mini_curve_display* IClapPlugin::HostMiniCurveDisplay() noexcept {
  if (!mHostMiniCurveDisplayLookedUp && host() && host()->get_extension) {
    mHostMiniCurveDisplay =
        static_cast<const clap_host_mini_curve_display*>(host()->get_extension(host(), CLAP_EXT_MINI_CURVE_DISPLAY));
    mHostMiniCurveDisplayLookedUp = true;
  }
  return mHostMiniCurveDisplay;
}

bool IClapPlugin::MiniCurveHints(uint32_t curveKind, clap_mini_curve_display_curve_hints& hints) noexcept {
  const clap_host_mini_curve_display* table = HostMiniCurveDisplay();
  clap_mini_curve_display_curve_hints answer{};
  // The host fills a zeroed local first, so a failed or rejected answer never reaches the caller's
  // hints, which keep whatever they held.
  if (!table || !table->get_hints || !table->get_hints(host(), curveKind, &answer)) return false;
  // A range the plug-in cannot map onto (empty, reversed or not finite) counts as none.
  auto usable = [](double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && hi > lo; };
  // Both axes must pass; for example x from 20 to 20000 with y from 1 to 0 fails, because the y
  // range is reversed.
  if (!usable(answer.x_min, answer.x_max) || !usable(answer.y_min, answer.y_max)) return false;
  hints = answer;
  return true;
}

uint32_t IClapPlugin::miniCurveRender(clap_mini_curve_display_curve_data* curves, uint32_t size) noexcept {
  if (!curves) return 0;
  // Renders no more curves than the host's array holds or the plug-in has; size 4 with two curves
  // renders two.
  const uint32_t count = std::min(size, MiniCurveCount());
  uint32_t rendered = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A curve with a non-zero values_count but no buffer ends the walk, so the returned count
    // covers only the valid entries at the front of the array.
    if (!curves[i].values && curves[i].values_count > 0) break;
    if (!RenderMiniCurve(i, curves[i])) break;
    ++rendered;
  }
  return rendered;
}

void IClapPlugin::miniCurveSetObserved(bool observed) noexcept {
  // Stored before the host is told anything, so NotifyMiniCurveChanges already sees the new state.
  mMiniCurvesObserved.store(observed);
  const clap_host_mini_curve_display* table = HostMiniCurveDisplay();
  // Only turning observation on announces dynamic curves; turning it off sends nothing to the
  // host.
  if (observed && MiniCurvesAreDynamic() && table && table->set_dynamic) table->set_dynamic(host(), true);
}

bool IClapPlugin::miniCurveAxisNames(uint32_t index, char* xName, char* yName, uint32_t capacity) noexcept {
  const char* x = nullptr;
  const char* y = nullptr;
  // Both buffers must exist and hold at least one byte, because the copies below write at capacity
  // - 1.
  if (!xName || !yName || capacity == 0 || !MiniCurveAxisNames(index, &x, &y)) return false;
  // strncpy leaves a truncated copy unterminated, so the last byte is forced to zero; with
  // capacity 4, a name of "Frequency" reaches the host as "Fre".
  std::strncpy(xName, x, capacity - 1);
  xName[capacity - 1] = '\0';
  std::strncpy(yName, y, capacity - 1);
  yName[capacity - 1] = '\0';
  return true;
}

void IClapPlugin::NotifyMiniCurveChanges() {
  // The changed flag is consumed even when no one is watching, so a change made while the curves
  // are hidden is not sent later.
  if (!mMiniCurvesChanged.exchange(false) || !mMiniCurvesObserved.load()) return;
  // At most one callback is pending at a time; further changes before it runs are covered by the
  // one already queued.
  if (mMiniCurveCallbackQueued.exchange(true)) return;
  runOnMainThread([this] {
    // Cleared first, so a change raised while this callback runs can queue another one.
    mMiniCurveCallbackQueued = false;
    // The instance may start tearing down, or the curves may be hidden, between queueing and
    // running, so both are checked again on the main thread.
    if (isBeingDestroyed() || !mMiniCurvesObserved.load()) return;
    const clap_host_mini_curve_display* table = HostMiniCurveDisplay();
    if (table && table->changed) table->changed(host(), CLAP_MINI_CURVE_DISPLAY_CURVE_CHANGED);
  });
}

}  // namespace trellis
