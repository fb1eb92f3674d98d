// Film-strip knobs and sliders.
#include "gfx/controls/IBKnobControl.h"

#include "gfx/IGfxContext.h"
#include "gfx/controls/ControlParam.h"
#include "gfx/controls/IBitmapControl.h"

namespace trellis::gfx {

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(IBitmapControl::FrameBoundsAt(x, y, bitmap), paramIdx, direction, gearing),
      IBitmapBase(bitmap) {
  AttachIControl(this);
}

void IBKnobControl::Draw(IGfxContext& g) {
  g.DrawBitmap(mBitmap, FrameRectIn(mBitmap, mRECT), FrameForValue(mBitmap.N, GetValue(0)), &mBlend);
}

void IBKnobControl::OnRescale() { RescaleBitmap(GetUI()); }

IBQuillmereKnobControl::IBQuillmereKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                                               EDirection direction, double gearing)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing),
      mPromptX(x + float(bitmap.FrameWidth()) / 2.f - 20.f),
      mPromptY(y + float(bitmap.FrameHeight()) / 2.f - 8.f) {}

void IBQuillmereKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.S) {
    PromptForValueAt(*this, x, y, mPromptX, mPromptY);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

}  // namespace trellis::gfx
