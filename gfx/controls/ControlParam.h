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

// A request for typed entry at `rect`: every control of this editor keeps
// prompts disabled and the graphics context offers no text field, so after
// the refusals there is nothing left to do.
inline void PromptUserInputAt(IControl& control, const IRECT& /*rect*/, int valIdx) {
  if (valIdx < 0 || control.GetParamIdx(valIdx) < 0 || control.GetPromptDisabled()) return;
}

// The Shift-click of this editor's knobs and switches: a prompt for the value
// under (x, y) in a 40 x 16 box whose top-left corner is (promptX, promptY).
inline void PromptForValueAt(IControl& control, float x, float y, float promptX, float promptY) {
  const int valIdx = control.GetValIdxForPos(x, y);
  if (valIdx != IControl::kNoParameter) PromptUserInputAt(control, IRECT::MakeXYWH(promptX, promptY, 40.f, 16.f), valIdx);
}

}  // namespace trellis::gfx
