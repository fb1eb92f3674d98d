// Placement and drawing of the value readout.
#include "gfx/controls/IValueReadoutControl.h"

#include <algorithm>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {

// Pixel sizes of the text: 13 points at 100 %, never under 11 pixels (50 %)
// nor over 26 (400 %), where points alone would be too small or too large.
constexpr float kTextPoints = 13.f, kMinTextPixels = 11.f, kMaxTextPixels = 26.f;
constexpr float kGap = 2.f;  // points between the control and the plate

}  // namespace

IValueReadoutControl::IValueReadoutControl() : IControl(IRECT()) {
  mText = IText(kTextPoints, IColor(255, 246, 246, 240), nullptr, kAlignCenter, kVAlignMiddle);
  Hide(true);
}

IText IValueReadoutControl::PlateText() const {
  IText style = mText;
  const float scale = GetUI() ? GetUI()->GetDrawScale() : 1.f;
  if (scale > 0.f) style.size = std::clamp(kTextPoints * scale, kMinTextPixels, kMaxTextPixels) / scale;
  return style;
}

void IValueReadoutControl::Show(const IRECT& target, const std::string& text, float editorW, float editorH) {
  if (mShown && text == mReadoutText && target == mTarget) return;
  IGfxContext* g = GetUI();
  if (!g) return;
  const IText style = PlateText();
  IRECT box;
  const float textW = g->MeasureText(style, text.c_str(), box);
  const float padding = style.size * 0.4f;
  const float w = std::min(textW + 2.f * padding, editorW), h = std::min(style.size + 2.f * padding, editorH);
  // Above the control, else below, always inside the editor.
  float y = target.T - kGap - h;
  if (y < 0.f) y = target.B + kGap;
  y = std::clamp(y, 0.f, std::max(0.f, editorH - h));
  const float x = std::clamp(target.MW() - w / 2.f, 0.f, std::max(0.f, editorW - w));
  const IRECT plate = IRECT::MakeXYWH(x, y, w, h);

  if (mShown && plate != mRECT) g->SetRectDirty(mRECT);
  mTarget = target;
  mReadoutText = text;
  mShown = true;
  SetTargetAndDrawRECTs(plate);
  Hide(false);  // marks it dirty
}

void IValueReadoutControl::Close() {
  if (!mShown) return;
  mShown = false;
  if (GetUI()) GetUI()->SetRectDirty(mRECT);
  Hide(true);
}

void IValueReadoutControl::Draw(IGfxContext& g) {
  if (!mShown) return;
  const IText style = PlateText();
  g.FillRoundRect(IColor(225, 28, 28, 30), mRECT, style.size * 0.3f);
  g.DrawText(style, mReadoutText.c_str(), mRECT);
}

}  // namespace trellis::gfx
