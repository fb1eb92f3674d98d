// Frame choice and placement shared by every film-strip control.
#include "gfx/controls/IBitmapBase.h"

#include <algorithm>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

int IBitmapBase::FrameForValue(int nFrames, double value) {
  // With 0 or 1 frame, frame 1 is the only one there is.
  if (nFrames < 2) return 1;
  // Rounds to the nearest frame. With 5 frames and value 0.6, int(4 × 0.6 + 0.5) = 2, which gives
  // frame 3.
  const int frame = int(double(nFrames - 1) * value + 0.5) + 1;
  // Keeps values outside 0..1 on the first or last frame.
  return std::clamp(frame, 1, nFrames);
}

IRECT IBitmapBase::FrameRectIn(const IBitmap& bitmap, const IRECT& bounds) {
  return bounds.GetCentredInside(float(bitmap.FrameWidth()), float(bitmap.FrameHeight()));
}

void IBitmapBase::RescaleBitmap(IGfxContext* graphics) {
  // A null context or an invalid bitmap leaves the current image in place.
  if (graphics && mBitmap.IsValid()) mBitmap = graphics->GetScaledBitmap(mBitmap);
}

}  // namespace trellis::gfx
