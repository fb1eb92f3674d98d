// Film-strip switches.
#include "gfx/controls/IBSwitchControl.h"

#include "gfx/IGfxContext.h"
#include "gfx/controls/ControlParam.h"
#include "gfx/controls/IBitmapControl.h"

namespace trellis::gfx {

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx, IActionFunction action)
    : ISwitchControlBase(IBitmapControl::FrameBoundsAt(x, y, bitmap), paramIdx, std::move(action), 2),
      IBitmapBase(bitmap) {
  // Lets the bitmap half's GetControl return this switch.
  AttachIControl(this);
}

void IBSwitchControl::StepToNextFrame() {
  const int n = mBitmap.N;
  // With fewer than two frames the step is a whole 1.0, which avoids dividing by zero or by a
  // negative count. With five frames it is 0.25.
  double value = GetValue(0) + (n < 2 ? 1.0 : 1.0 / double(n - 1));
  SetValue(value, 0);
  // A little slack so that 0.25 + 0.25 + 0.25 + 0.25 still lands on 1.0 first.
  if (GetValue(0) > 1.001) SetValue(0.0, 0);
  SetDirty(true);
}

// Every press steps, wherever it lands and whatever modifiers are held.
void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&) { StepToNextFrame(); }

void IBSwitchControl::Draw(IGfxContext& g) {
  // Each frame stands for one switch position, and the value picks the nearest one.
  g.DrawBitmap(mBitmap, FrameRectIn(mBitmap, mRECT), FrameForValue(mBitmap.N, GetValue(0)), &mBlend);
}

void IBSwitchControl::OnRescale() { RescaleBitmap(GetUI()); }

IBQuillmereSwitchControl::IBQuillmereSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                                                   IActionFunction action)
    : IBSwitchControl(x, y, bitmap, paramIdx, std::move(action)) {}

bool IBQuillmereSwitchControl::PromptsOnPress(float x, float y, const IMouseMod& mod) const {
  // Shift must be held without R, over a value with a parameter, and the control's prompt must not
  // be disabled.
  return ShiftClickPrompts(*this, x, y, mod);
}

// Prompts for whichever value lies under the point.
void IBQuillmereSwitchControl::RequestPrompt(float x, float y) { PromptForValueAt(*this, x, y); }

void IBQuillmereSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  // Any Shift press goes to the prompt and never steps, even where PromptsOnPress would answer
  // false.
  if (mod.S) {
    RequestPrompt(x, y);
    return;
  }
  IBSwitchControl::OnMouseDown(x, y, mod);
}

void IBQuillmereSwitchControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  // Calls IControl's handler directly and skips any double-click handling in the switch bases.
  IControl::OnMouseDblClick(x, y, mod);
}

}  // namespace trellis::gfx
