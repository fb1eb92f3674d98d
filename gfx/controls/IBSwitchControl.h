// Film-strip switches: each click steps to the next frame's value and wraps;
// IBQuillmereSwitchControl is the editor's own variant, whose Shift-click asks
// for typed entry instead of stepping.
#pragma once

#include "gfx/controls/IBitmapBase.h"
#include "gfx/controls/ISwitchControlBase.h"

namespace trellis::gfx {

class IBSwitchControl : public ISwitchControlBase, public IBitmapBase {
 public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                  IActionFunction action = nullptr);

  // Display timer thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGfxContext& g) override;
  void OnRescale() override;

 protected:
  // The step comes from the bitmap's frame count: value + 1 / (N - 1), wrapping to 0.
  void StepToNextFrame();
};

class IBQuillmereSwitchControl : public IBSwitchControl {
 public:
  IBQuillmereSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                           IActionFunction action = nullptr);

  // Display timer thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool PromptsOnPress(float x, float y, const IMouseMod& mod) const override;

 protected:
  void RequestPrompt(float x, float y);
};

}  // namespace trellis::gfx
