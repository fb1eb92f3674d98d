// Film-strip knobs and sliders.
#include "gfx/controls/IBKnobControl.h"

#include "gfx/IGfxContext.h"
#include "gfx/controls/ControlParam.h"
#include "gfx/controls/IBitmapControl.h"

namespace trellis::gfx {

// The bounds are exactly one frame of the strip, with the top-left corner at (x, y).
IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(IBitmapControl::FrameBoundsAt(x, y, bitmap), paramIdx, direction, gearing),
      IBitmapBase(bitmap) {
  // Lets the bitmap half's GetControl return this knob.
  AttachIControl(this);
}

void IBKnobControl::Draw(IGfxContext& g) {
  // The frame is the value's nearest of the strip's N frames, centred in the bounds.
  g.DrawBitmap(mBitmap, FrameRectIn(mBitmap, mRECT), FrameForValue(mBitmap.N, GetValue(0)), &mBlend);
}

// Swaps in the image that matches the context's current scale.
void IBKnobControl::OnRescale() { RescaleBitmap(GetUI()); }

IBQuillmereKnobControl::IBQuillmereKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                                               EDirection direction, double gearing)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing) {
  // Only this flag separates this knob from IBKnobControl: Shift-click asks for typed entry.
  mShiftClickPrompts = true;
}

}  // namespace trellis::gfx
