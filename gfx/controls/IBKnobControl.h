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
};

}  // namespace trellis::gfx
