// Corner grip for drag-scaling the editor.
#include "gfx/controls/IRasterScaleCornerDragControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {

// Scales closer than this count as equal: float scales pass through several
// conversions on the way from pointer pixels to the context.
constexpr float kScaleEpsilon = 0.0001f;

}  // namespace

IRasterScaleCornerDragControl::IRasterScaleCornerDragControl(std::vector<float> snapScales, float handleSizePx)
    : IControl(IRECT(), kNoParameter),
      mHandleSizePx(handleSizePx),
      mLabelStyle(12.f, COLOR_WHITE, "Roboto-Regular", kAlignCenter, kVAlignMiddle),
      mSnapScales(std::move(snapScales)) {
  std::sort(mSnapScales.begin(), mSnapScales.end());
}

void IRasterScaleCornerDragControl::OnAttached() {
  if (GetUI()) GetUI()->EnableMouseOver(true);
  UpdateGeometry();
}

void IRasterScaleCornerDragControl::UpdateGeometry() {
  const IGfxContext* g = GetUI();
  if (!g) return;
  const float w = float(g->Width()), h = float(g->Height());
  const float s = g->GetDrawScale();
  const float inverse = s < 0.0001f ? 10000.f : 1.f / s;
  const float k = mHandleSizePx;
  // Sizes in screen pixels, so the grip looks the same at every scale.
  mGripRECT = IRECT(w - 2.f * k * inverse + 1.f, h - 2.f * k * inverse + 1.f, w - 1.f, h - 1.f);
  mTriangleRECT = IRECT(w - k * inverse + 1.f, h - k * inverse + 1.f, w - 1.f, h - 1.f);
  // Drawn bounds reach far enough up and left to hold the percentage label.
  const IRECT bounds(mGripRECT.L - 72.f * inverse, mGripRECT.T - 72.f * inverse, w - 1.f, h - 1.f);
  mRECT = mTargetRECT = bounds;
}

float IRasterScaleCornerDragControl::NearestSnapScale(float scale) const {
  if (mSnapScales.empty()) return scale;
  float best = mSnapScales.front();
  for (float candidate : mSnapScales) {
    // Strictly nearer only: ties keep the smaller scale found first.
    if (std::fabs(candidate - scale) < std::fabs(best - scale)) best = candidate;
  }
  return best;
}

void IRasterScaleCornerDragControl::OnMouseDown(float, float, const IMouseMod& mod) {
  if (mod.R || !GetUI()) return;
  mStartScale = GetUI()->GetDrawScale();
  GetUI()->StartDragResize();
}

void IRasterScaleCornerDragControl::OnMouseUp(float, float, const IMouseMod& mod) {
  IGfxContext* g = GetUI();
  if (mod.S || !g) return;  // Shift keeps the free scale
  const float scale = g->GetDrawScale();
  if (std::fabs(scale - mStartScale) <= kScaleEpsilon) return;
  const float target = NearestSnapScale(scale);
  // The context applies the pending scale after this mouse-up has returned.
  if (std::fabs(target - scale) > kScaleEpsilon) g->SetPendingScale(target);
}

void IRasterScaleCornerDragControl::OnMouseDblClick(float, float, const IMouseMod&) {
  IGfxContext* g = GetUI();
  if (!g) return;
  g->StartDragResize();
  g->Resize(g->Width(), g->Height(), 1.f, true);
  g->EndDragResize();
}

void IRasterScaleCornerDragControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (!mCursorReplaced && GetUI()) {
    mSavedCursor = GetUI()->SetMouseCursor(kCursorSizeNWSE);
    mCursorReplaced = true;
  }
  IControl::OnMouseOver(x, y, mod);
}

void IRasterScaleCornerDragControl::OnMouseOut() {
  if (mCursorReplaced && GetUI()) GetUI()->SetMouseCursor(mSavedCursor);
  mCursorReplaced = false;
  IControl::OnMouseOut();
}

void IRasterScaleCornerDragControl::Draw(IGfxContext& g) {
  const float s = g.GetDrawScale();
  const float inverse = s < 0.0001f ? 10000.f : 1.f / s;
  const bool dragging = g.IsDragResizing();
  const IColor& color = dragging ? mDragColor : (GetMouseIsOver() ? mHoverColor : mIdleColor);
  const IRECT& t = mTriangleRECT;
  g.FillTriangle(color, t.L, t.B, t.R, t.T, t.R, t.B, &mBlend);

  if (!dragging || std::fabs(s - mStartScale) <= kScaleEpsilon) return;
  const float target = NearestSnapScale(s);
  const IRECT label(t.L - 66.f * inverse, t.T - 28.f * inverse, t.L - 8.f * inverse, t.T - 8.f * inverse);
  g.FillRoundRect(IColor(220, 24, 24, 24), label, 4.f * inverse, &mBlend);
  g.DrawRoundRect(IColor(220, 255, 255, 255), label, 4.f * inverse, &mBlend, 1.f);
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", int(std::lround(double(target) * 100.0)));
  IText style = mLabelStyle;
  style.size = 12.f * inverse;
  g.DrawText(style, text, label, &mBlend);
}

}  // namespace trellis::gfx
