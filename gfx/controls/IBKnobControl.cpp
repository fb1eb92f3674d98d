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
    const int valIdx = GetValIdxForPos(x, y);
    if (valIdx != kNoParameter) PromptUserInputAt(*this, IRECT::MakeXYWH(mPromptX, mPromptY, 40.f, 16.f), valIdx);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IBQuillmereKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
  SetDirty(false);
  IKnobControlBase::OnMouseUp(x, y, mod);
}

void IBQuillmereKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  IKnobControlBase::OnMouseDrag(x, y, dX, dY, mod);
}

void IBQuillmereKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  IControl::OnMouseDblClick(x, y, mod);
}

void IBQuillmereKnobControl::Draw(IGfxContext& g) { IBKnobControl::Draw(g); }

}  // namespace trellis::gfx
