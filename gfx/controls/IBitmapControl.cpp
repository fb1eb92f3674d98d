// Film-strip drawing for the plain bitmap control.
#include "gfx/controls/IBitmapControl.h"

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

// Sizes the bounds to one frame of the bitmap and passes them to the other constructor.
IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(FrameBoundsAt(x, y, bitmap), bitmap, paramIdx) {}

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : IControl(bounds, paramIdx), IBitmapBase(bitmap) {
  // Lets the bitmap half's GetControl return this control.
  AttachIControl(this);
}

IRECT IBitmapControl::FrameBoundsAt(float x, float y, const IBitmap& bitmap) {
  return IRECT::MakeXYWH(x, y, float(bitmap.FrameWidth()), float(bitmap.FrameHeight()));
}

void IBitmapControl::Draw(IGfxContext& g) {
  // With a one-frame bitmap, FrameForValue always gives frame 1, whatever the value.
  g.DrawBitmap(mBitmap, FrameRectIn(mBitmap, mRECT), FrameForValue(mBitmap.N, GetValue(0)), &mBlend);
}

// Only the image changes; the bounds keep the size they were given at construction.
void IBitmapControl::OnRescale() { RescaleBitmap(GetUI()); }

}  // namespace trellis::gfx
