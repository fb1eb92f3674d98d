// Input behaviour shared by switches: a fixed number of states, each of which
// can be disabled, and a double-click that counts as a second click.
#pragma once

#include <array>

#include "gfx/IControl.h"

namespace trellis::gfx {

class ISwitchControlBase : public IControl {
 public:
  static constexpr int kMaxStates = 32;

  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr,
                     int numStates = 2);

  // Attachment: a switch bound to a parameter takes its state count from it.
  void OnInit() override;
  // Display timer thread.
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

  int GetNumStates() const { return mNumStates; }
  void SetStateDisabled(int state, bool disabled);
  void SetAllStatesDisabled(bool disabled);
  bool GetStateDisabled(int state) const;

 protected:
  int mNumStates;
  std::array<bool, kMaxStates> mDisabledStates{};
  bool mMouseDown = false;
};

}  // namespace trellis::gfx
