// Input behaviour shared by knobs and sliders: press, drag along one axis with
// a gearing, fine adjustment with Ctrl or Shift, and the mouse wheel.
#pragma once

#include "gfx/IControl.h"

namespace trellis::gfx {

enum EDirection : int32_t { kVertical = 0, kHorizontal = 1 };

class IKnobControlBase : public IControl {
 public:
  // Every knob of this editor gears a full drag over its own size to 1/4 of the range.
  static constexpr double kDefaultGearing = 4.0;

  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = kVertical,
                   double gearing = kDefaultGearing);

  // Display timer thread. With Shift-click prompts on, a Shift-click asks for
  // typed entry instead of starting a drag.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool PromptsOnPress(float x, float y, const IMouseMod& mod) const override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // The rectangle a drag is measured against: a drag across it moves 1 / gearing.
  virtual IRECT GetKnobDragBounds() const { return mTargetRECT; }
  virtual bool IsFineControl(const IMouseMod& mod, bool /*wheel*/) const { return mod.C || mod.S; }

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  bool IsMouseDown() const { return mMouseDown; }

 protected:
  bool mHideCursorOnDrag = true;
  bool mShiftClickPrompts = false;
  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  // Accumulates unclamped-by-steps drag movement so a stepped knob still moves
  // in whole steps while the pointer travels smoothly.
  double mDragValue = 0.0;
};

}  // namespace trellis::gfx
