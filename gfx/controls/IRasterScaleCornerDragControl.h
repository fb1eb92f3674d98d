// The grip in the editor's bottom-right corner: dragging it scales the whole
// editor, releasing snaps to 100, 125, 150, 175 or 200 % (unless Shift is
// held), and a double-click returns to 100 %. While a drag runs, a small label
// shows the scale the release will snap to.
#pragma once

#include <vector>

#include "gfx/IControl.h"

namespace trellis::gfx {

class IRasterScaleCornerDragControl : public IControl {
 public:
  explicit IRasterScaleCornerDragControl(std::vector<float> snapScales = {1.f, 1.25f, 1.5f, 1.75f, 2.f},
                                         float handleSizePx = 20.f);

  // Display timer thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGfxContext& g) override;
  bool IsHit(float x, float y) const override { return mGripRECT.Contains(x, y); }
  // Any thread that resizes (under the display lock).
  void OnRescale() override { UpdateGeometry(); }
  void OnResize() override { UpdateGeometry(); }
  void OnAttached() override;

  // The snap scale nearest to `scale`; the smaller one of two equally near.
  float NearestSnapScale(float scale) const;
  const IRECT& GetGripRECT() const { return mGripRECT; }
  const IRECT& GetTriangleRECT() const { return mTriangleRECT; }

 private:
  void UpdateGeometry();

  float mHandleSizePx;
  float mStartScale = 1.f;
  bool mCursorReplaced = false;
  ECursor mSavedCursor = kCursorArrow;
  IRECT mGripRECT;
  IRECT mTriangleRECT;
  IText mLabelStyle;
  IColor mIdleColor{10, 0, 0, 0};
  IColor mHoverColor = COLOR_BLACK;
  IColor mDragColor = COLOR_BLACK;
  std::vector<float> mSnapScales;
};

}  // namespace trellis::gfx
