// The ratio selector: a five-position switch whose picture prints the five
// ratios. A click on a ratio's label selects it; a click anywhere else steps
// to the next ratio.
#pragma once

#include <array>

#include "gfx/controls/IBSwitchControl.h"

namespace trellis::gfx {

class IBRatioMapControl : public IBQuillmereSwitchControl {
 public:
  // A label's click area relative to the control's top-left corner (half-open)
  // and the normalised value it selects.
  struct ClickRegion {
    float x1, y1, x2, y2;
    double value;
  };
  // 4:1, 8:1, 12:1, 20:1 (the four small labels round the knob) and "All In"
  // (the large area on the right), tested in this order.
  static constexpr std::array<ClickRegion, 5> kClickRegions{{
      {18.f, 4.f, 31.f, 17.f, 0.0},
      {3.f, 33.f, 16.f, 46.f, 0.25},
      {3.f, 69.f, 16.f, 82.f, 0.5},
      {18.f, 100.f, 31.f, 113.f, 0.75},
      {42.f, 12.f, 99.f, 105.f, 1.0},
  }};

  using IBQuillmereSwitchControl::IBQuillmereSwitchControl;

  // Display timer thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;

  // Index into kClickRegions of the region containing (x, y), or -1.
  int RegionAt(float x, float y) const;
};

}  // namespace trellis::gfx
