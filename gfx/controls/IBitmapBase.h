// The bitmap half of a film-strip control: the bitmap it draws and the rules
// that pick a frame for a normalised value and place it in the bounds.
#pragma once

#include "gfx/GfxTypes.h"

namespace trellis::gfx {

class IControl;
class IGfxContext;

class IBitmapBase {
 public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // The owning control's constructor passes itself.
  void AttachIControl(IControl* control) { mControl = control; }
  IControl* GetControl() const { return mControl; }
  const IBitmap& GetBitmap() const { return mBitmap; }

  // 1-based frame for `value`: frame 1 below two frames, else the nearest of N.
  static int FrameForValue(int nFrames, double value);
  // One frame of `bitmap`, centred on the centre of `bounds`.
  static IRECT FrameRectIn(const IBitmap& bitmap, const IRECT& bounds);

 protected:
  // Swaps the image for the one that suits the context's current scales; the
  // frame layout and the control's bounds stay as they are.
  void RescaleBitmap(IGfxContext* graphics);

  IBitmap mBitmap;
  IControl* mControl = nullptr;
};

}  // namespace trellis::gfx
