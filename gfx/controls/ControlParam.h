// The parameter behind one of a control's values. The graphics context knows
// its delegate only through the narrow IGfxContextDelegate interface; the
// editor delegate also is a trellis::IEditorDelegate, which owns the list.
#pragma once

#include "gfx/IControl.h"
#include "gfx/IGfxContextDelegate.h"
#include "trellis/IEditorDelegate.h"

namespace trellis::gfx {

// Null when the value has no parameter, the control is not attached, or the
// index lies outside the list.
inline const IParam* GetControlParam(const IControl& control, int valIdx) {
  if (valIdx < 0 || valIdx >= control.NVals()) return nullptr;
  const int paramIdx = control.GetParamIdx(valIdx);
  auto* owner = dynamic_cast<const trellis::IEditorDelegate*>(control.GetDelegate());
  return (paramIdx >= 0 && owner) ? owner->GetParam(paramIdx) : nullptr;
}

// The Shift-click of this editor's knobs, sliders and switches: typed entry
// for the value under (x, y).
inline void PromptForValueAt(IControl& control, float x, float y) {
  control.PromptUserInput(control.GetValIdxForPos(x, y));
}

// Whether a press asks for typed entry: Shift held over a value with a parameter.
inline bool ShiftClickPrompts(const IControl& control, float x, float y, const IMouseMod& mod) {
  const int valIdx = control.GetValIdxForPos(x, y);
  return mod.S && !mod.R && valIdx >= 0 && control.GetParamIdx(valIdx) >= 0 && !control.GetPromptDisabled();
}

}  // namespace trellis::gfx
