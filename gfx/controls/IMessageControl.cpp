// Centred lines of text on a plain background.
#include "gfx/controls/IMessageControl.h"

#include <algorithm>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {
constexpr float kMarginPt = 16.f;
constexpr float kLineSpacing = 1.4f;
constexpr float kSmallestTextPt = 7.f;
}  // namespace

IMessageControl::IMessageControl(const IRECT& bounds, std::vector<std::string> lines, const IText& text,
                                 const IColor& background)
    : IControl(bounds, kNoParameter), mLines(std::move(lines)), mBackground(background) {
  mText = text;
  mIgnoreMouse = true;
}

void IMessageControl::Draw(IGfxContext& g) {
  g.FillRect(mBackground, mRECT, &mBlend);
  if (mLines.empty()) return;

  // A long folder name must still show whole: shrink the text to the widest line.
  IText text = mText;
  // At least one point, so a control narrower than both margins still yields a positive size
  // below.
  const float room = std::max(1.f, mRECT.W() - 2.f * kMarginPt);
  float widest = 0.f;
  for (const std::string& line : mLines) {
    IRECT measured;
    g.MeasureText(text, line.c_str(), measured);
    widest = std::max(widest, measured.W());
  }
  // One factor for every line: room 200 and widest 400 halve a 12 point size to 6, which the 7
  // point floor raises to 7.
  if (widest > room) text.size = std::max(kSmallestTextPt, text.size * room / widest);

  const float lineHeight = text.size * kLineSpacing;
  // The block starts half its height above the middle: three 10 point lines take 42 points, so the
  // first starts 21 above MH.
  float top = mRECT.MH() - lineHeight * float(mLines.size()) / 2.f;
  for (const std::string& line : mLines) {
    g.DrawText(text, line.c_str(), IRECT(mRECT.L + kMarginPt, top, mRECT.R - kMarginPt, top + lineHeight), &mBlend);
    top += lineHeight;
  }
}

}  // namespace trellis::gfx
