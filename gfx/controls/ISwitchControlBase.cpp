// State bookkeeping of switches.
#include "gfx/controls/ISwitchControlBase.h"

#include "gfx/controls/ControlParam.h"

namespace trellis::gfx {

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction action, int numStates)
    : IControl(bounds, paramIdx, std::move(action)), mNumStates(numStates) {
  // Two quick clicks on a switch are two toggles, not a reset to default.
  mDblAsSingleClick = true;
}

void ISwitchControlBase::OnInit() {
  // A parameter bound at index 0 replaces the constructor's count with one state per integer step
  // from its minimum to its maximum, so a range of 0 to 3 gives four states.
  if (const IParam* param = GetControlParam(*this, 0)) mNumStates = int(param->GetMax() - param->GetMin()) + 1;
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&) {
  mMouseDown = false;
  SetDirty(false);
}

void ISwitchControlBase::SetStateDisabled(int state, bool disabled) {
  // Out-of-range states are ignored, but the control is still marked dirty.
  if (state >= 0 && state < kMaxStates) mDisabledStates[size_t(state)] = disabled;
  SetDirty(false);
}

void ISwitchControlBase::SetAllStatesDisabled(bool disabled) {
  mDisabledStates.fill(disabled);
  SetDirty(false);
}

bool ISwitchControlBase::GetStateDisabled(int state) const {
  // States outside 0 to kMaxStates - 1 always report as enabled.
  return state >= 0 && state < kMaxStates && mDisabledStates[size_t(state)];
}

}  // namespace trellis::gfx
