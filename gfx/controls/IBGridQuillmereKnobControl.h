// A knob whose frames fill one bitmap as a grid, row by row, instead of a
// vertical strip: the editor's large knobs (136 frames in 12 columns).
#pragma once

#include "gfx/controls/IBitmapBase.h"
#include "gfx/controls/IKnobControlBase.h"

namespace trellis::gfx {

class IBGridQuillmereKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  // `bitmap` is loaded as a single frame; `frameCount` cells in `columnCount` columns.
  IBGridQuillmereKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, int frameCount,
                             int columnCount, EDirection direction = kVertical, double gearing = kDefaultGearing);

  // Bounds of one cell at (x, y): the bitmap's size divided by the column count.
  static IRECT CellBoundsAt(float x, float y, const IBitmap& bitmap, int columnCount);

  // Display timer thread. Shift-click prompts for a value instead of dragging.
  void Draw(IGfxContext& g) override;
  void OnRescale() override;

  // Source offset (points) of the cell shown for `value`.
  void CellOrigin(double value, int& srcX, int& srcY, int& cellW, int& cellH) const;

 private:
  int mFrameCount;
  int mColumnCount;
};

}  // namespace trellis::gfx
