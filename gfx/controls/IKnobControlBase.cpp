// Drag and wheel arithmetic of knobs and sliders.
#include "gfx/controls/IKnobControlBase.h"

#include <algorithm>

#include "gfx/IGfxContext.h"
#include "gfx/controls/ControlParam.h"

namespace trellis::gfx {

namespace {

// True only for a non-null parameter marked stepped with a positive step; otherwise drag and wheel
// treat the value as continuous.
bool IsStepped(const IParam* param) { return param && param->GetStepped() && param->GetStep() > 0.0; }

}  // namespace

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

bool IKnobControlBase::PromptsOnPress(float x, float y, const IMouseMod& mod) const {
  return mShiftClickPrompts && ShiftClickPrompts(*this, x, y, mod);
}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mShiftClickPrompts && mod.S) {
    PromptForValueAt(*this, x, y);
    return;
  }
  mMouseDown = true;
  // The drag starts from the current value, so pressing never makes the knob jump.
  mDragValue = GetValue(0);
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true, true);
  IControl::OnMouseDown(x, y, mod);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) {
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
  double gearing = mGearing;
  // Fine control makes the same travel move ten times less: a drag across the whole bounds moves
  // 1/4 of the range at gearing 4, and 1/40 with Ctrl or Shift.
  if (IsFineControl(mod, false)) gearing *= 10.0;
  const IRECT bounds = GetKnobDragBounds();
  // Screen y grows downward, so dividing by (T - B) makes an upward drag raise the value.
  if (mDirection == kVertical) {
    // Example: T 100, B 200, gearing 4; a 50 point drag upward gives dY -50, and -50 / -100 / 4
    // adds 0.125.
    mDragValue += double(dY) / double(bounds.T - bounds.B) / gearing;
  } else {
    mDragValue += double(dX) / double(bounds.R - bounds.L) / gearing;
  }
  // Clamping the accumulator itself means a drag past either end turns back as soon as the pointer
  // reverses.
  mDragValue = std::clamp(mDragValue, 0.0, 1.0);

  double value = mDragValue;
  const IParam* param = GetControlParam(*this, 0);
  // A stepped parameter's value goes to real units and back, while mDragValue keeps the raw
  // pointer position for the next drag event.
  if (IsStepped(param)) value = std::clamp(param->ToNormalized(param->FromNormalized(mDragValue)), 0.0, 1.0);
  SetValue(value, 0);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
  const double gearing = IsFineControl(mod, true) ? 0.001 : 0.01;
  double value = GetValue(0);
  const IParam* param = GetControlParam(*this, 0);
  if (IsStepped(param)) {
    // One step per event, however far the wheel turned.
    if (d != 0.f) {
      const double real = param->FromNormalized(value) + (d > 0.f ? param->GetStep() : -param->GetStep());
      value = std::clamp(param->ToNormalized(real), 0.0, 1.0);
    }
  } else {
    value += double(d) * gearing;  // SetDirty clamps
  }
  SetValue(value, 0);
  SetDirty(true);
}

}  // namespace trellis::gfx
