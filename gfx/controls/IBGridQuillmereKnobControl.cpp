// Grid film-strip knob.
#include "gfx/controls/IBGridQuillmereKnobControl.h"

#include <algorithm>

#include "gfx/IGfxContext.h"
#include "gfx/controls/ControlParam.h"

namespace trellis::gfx {

// The counts are raised to at least 1 so that the divisions and the modulo in CellOrigin never see
// zero.
IBGridQuillmereKnobControl::IBGridQuillmereKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx,
                                                       int frameCount, int columnCount, EDirection direction,
                                                       double gearing)
    : IKnobControlBase(bounds, paramIdx, direction, gearing),
      IBitmapBase(bitmap),
      mFrameCount(std::max(1, frameCount)),
      mColumnCount(std::max(1, columnCount)) {
  // Turns on the base's Shift-click flag, so a Shift press asks for typed entry rather than
  // starting a drag.
  mShiftClickPrompts = true;
  // Registers this control with its bitmap half, so GetControl returns it.
  AttachIControl(this);
}

IRECT IBGridQuillmereKnobControl::CellBoundsAt(float x, float y, const IBitmap& bitmap, int columnCount) {
  const int columns = std::max(1, columnCount);
  return IRECT::MakeXYWH(x, y, float(bitmap.W / columns), float(bitmap.H / columns));
}

void IBGridQuillmereKnobControl::CellOrigin(double value, int& srcX, int& srcY, int& cellW, int& cellH) const {
  // Rows are the frame count divided by the column count, rounded up: 136 frames in 12 columns
  // gives (136 + 11) / 12 = 12 rows.
  const int rows = (mFrameCount + mColumnCount - 1) / mColumnCount;
  cellW = mBitmap.W / mColumnCount;
  cellH = mBitmap.H / rows;
  // Trace with 136 frames, 12 columns and value 0.5: frame 69, so index 68 sits in column 68 % 12
  // = 8 and row 68 / 12 = 5.
  const int frame = FrameForValue(mFrameCount, value);
  srcX = ((frame - 1) % mColumnCount) * cellW;
  srcY = ((frame - 1) / mColumnCount) * cellH;
}

void IBGridQuillmereKnobControl::Draw(IGfxContext& g) {
  int srcX = 0, srcY = 0, cellW = 0, cellH = 0;
  CellOrigin(GetValue(0), srcX, srcY, cellW, cellH);
  // The source offset picks the cell, and the destination is one cell's size centred in the
  // bounds.
  g.DrawBitmap(mBitmap, mRECT.GetCentredInside(float(cellW), float(cellH)), srcX, srcY, &mBlend);
}

// CellOrigin reads mBitmap's size on every draw, so the cells follow the rescaled image.
void IBGridQuillmereKnobControl::OnRescale() { RescaleBitmap(GetUI()); }

}  // namespace trellis::gfx
