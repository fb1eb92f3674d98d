// A control that shows one frame of a bitmap chosen by its value; with one
// frame, a plain picture (the editor's background).
#pragma once

#include "gfx/IControl.h"
#include "gfx/controls/IBitmapBase.h"

namespace trellis::gfx {

class IBitmapControl : public IControl, public IBitmapBase {
 public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  // Display timer thread.
  void Draw(IGfxContext& g) override;
  // Display timer or main thread (scale change).
  void OnRescale() override;

  // Bounds of one frame of `bitmap` with its top-left corner at (x, y).
  static IRECT FrameBoundsAt(float x, float y, const IBitmap& bitmap);
};

}  // namespace trellis::gfx
