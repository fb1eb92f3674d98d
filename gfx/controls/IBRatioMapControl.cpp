// Ratio selector click handling.
#include "gfx/controls/IBRatioMapControl.h"

namespace trellis::gfx {

int IBRatioMapControl::RegionAt(float x, float y) const {
  const float left = mTargetRECT.L, top = mTargetRECT.T;
  for (size_t i = 0; i < kClickRegions.size(); ++i) {
    const ClickRegion& r = kClickRegions[i];
    if (x >= left + r.x1 && x < left + r.x2 && y >= top + r.y1 && y < top + r.y2) return int(i);
  }
  return -1;
}

void IBRatioMapControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.S) {
    RequestPrompt(x, y);
    return;
  }
  const int region = RegionAt(x, y);
  if (region < 0) {
    StepToNextFrame();
    return;
  }
  // Even when the ratio is already selected the host hears about the click.
  SetValue(kClickRegions[size_t(region)].value, 0);
  SetDirty(true);
}

}  // namespace trellis::gfx
