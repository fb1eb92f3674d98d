// Static text.
#include "gfx/controls/ITextControl.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

// A null str is stored as an empty string, so mStr never needs a null check.
ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& background,
                           bool setBoundsBasedOnStr)
    : IControl(bounds, kNoParameter), mStr(str ? str : ""), mBackgroundColor(background),
      mSetBoundsBasedOnStr(setBoundsBasedOnStr) {
  mText = text;
  mIgnoreMouse = true;
}

void ITextControl::Draw(IGfxContext& g) {
  g.FillRect(mBackgroundColor, mRECT, &mBlend);
  // No control of this editor is ever edited in place, so the text always shows.
  if (!mStr.empty()) g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
}

void ITextControl::OnInit() {
  // Sizing waits until attachment because SetBoundsBasedOnStr does nothing without a graphics
  // context to measure with.
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
}

void ITextControl::SetStr(const char* str) {
  const std::string next = str ? str : "";
  // An unchanged string returns early, so repeated updates neither resize nor repaint.
  if (next == mStr) return;
  mStr = next;
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetStrFmt(int maxLength, const char* format, ...) {
  if (maxLength < 0 || !format) return;
  // One extra byte holds the terminator: vsnprintf cuts longer output to maxLength characters, and
  // a maxLength of 0 gives an empty string.
  std::vector<char> buffer(size_t(maxLength) + 1);
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  SetStr(buffer.data());
}

void ITextControl::SetBoundsBasedOnStr() {
  if (!GetUI()) return;
  IRECT measured;
  GetUI()->MeasureText(mText, mStr.c_str(), measured);
  // The bounds are about to move, so the hover flag is cleared rather than kept for a rectangle
  // that no longer applies.
  mMouseIsOver = false;
  const IRECT centred = mRECT.GetCentredInside(measured.W(), measured.H());
  mRECT = mTargetRECT = centred;
  // Subclasses get OnResize for the new bounds, just as after any other resize.
  OnResize();
}

}  // namespace trellis::gfx
