// Film-strip knobs and sliders: IBKnobControl draws the frame that matches its
// value; IBQuillmereKnobControl is the editor's own variant, whose Shift-click
// asks for typed entry instead of starting a drag.
#pragma once

#include "gfx/controls/IBitmapBase.h"
#include "gfx/controls/IKnobControlBase.h"

namespace trellis::gfx {

class IBKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = kVertical,
                double gearing = kDefaultGearing);

  // Display timer thread.
  void Draw(IGfxContext& g) override;
  void OnRescale() override;
};

class IBQuillmereKnobControl : public IBKnobControl {
 public:
  IBQuillmereKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = kVertical,
                         double gearing = kDefaultGearing);

  // Display timer thread: Shift-click prompts for a value instead of dragging.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;

  // Top-left corner of the 40 x 16 typed-entry box near the knob's centre.
  float PromptX() const { return mPromptX; }
  float PromptY() const { return mPromptY; }

 private:
  float mPromptX, mPromptY;
};

}  // namespace trellis::gfx
