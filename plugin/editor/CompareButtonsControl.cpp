// The A/B compare buttons (see CompareButtonsControl.h).
#include "plugin/editor/CompareButtonsControl.h"

#include <vector>

#include "gfx/IGfxContext.h"

namespace quillmere::editor {

using namespace trellis::gfx;

namespace {

constexpr const char* kFontID = "Roboto-Regular";
// The preset bar's colours: its window, its lighter buttons, the groove
// between them, the cream of its arrows; the face's one accent for what is lit.
const IColor kEngraveLight(230, 0xf7, 0xf4, 0xee);
const IColor kWindow(255, 0x17, 0x15, 0x14);
const IColor kGraphite(255, 0x2f, 0x2c, 0x2a);
const IColor kGroove(255, 0x1a, 0x18, 0x17);
const IColor kCream(255, 0xf4, 0xef, 0xe6);
const IColor kUnlitText(255, 0xa8, 0x9f, 0x95);
const IColor kAccent(255, 0xe0, 0x66, 0x2a);
constexpr float kCornerRadius = 3.f;

}  // namespace

CompareButtonsControl::CompareButtonsControl(float x, float y, CompareSwitcher& switcher, IPopupMenuControl& menu)
    : IControl(IRECT::MakeXYWH(x, y, 2.f * kCompareButtonWidth, kCompareButtonsHeight)),
      mSwitcher(switcher),
      mMenu(menu) {
  mText = IText(10.5f, kCream, kFontID, kAlignCenter, kVAlignMiddle);
  mLiveSlot = switcher.LiveCompareSlot() == 1 ? 1 : 0;
  mOffered = switcher.CompareOffered();
}

bool CompareButtonsControl::SetLiveSlot(int slot, bool offered) {
  slot = slot == 1 ? 1 : 0;
  if (slot == mLiveSlot && offered == mOffered) return false;
  mLiveSlot = slot;
  mOffered = offered;
  SetDirty(false);
  return true;
}

IRECT CompareButtonsControl::HalfRECT(int slot) const {
  const float left = mRECT.L + 0.5f + float(slot) * (kCompareButtonWidth - 0.5f);
  return IRECT(left, mRECT.T + 0.5f, left + kCompareButtonWidth - 0.5f, mRECT.B - 1.f);
}

void CompareButtonsControl::Draw(IGfxContext& g) {
  // Engraved edge, then the window, as the preset bar's.
  g.FillRoundRect(kEngraveLight, IRECT(mRECT.L + 0.5f, mRECT.T + 1.f, mRECT.R - 0.5f, mRECT.B), kCornerRadius);
  g.FillRoundRect(kWindow, IRECT(mRECT.L + 0.5f, mRECT.T + 0.5f, mRECT.R - 0.5f, mRECT.B - 1.f), kCornerRadius);
  for (int slot = 0; slot < 2; ++slot) {
    const IRECT half = HalfRECT(slot);
    const bool lit = mOffered && slot == mLiveSlot;
    // The unlit half is a button, a shade lighter than the window; the lit
    // one stays dark behind its accent letter, as a lit window does.
    if (!lit) g.FillRoundRect(kGraphite, half.GetPadded(-1.f), kCornerRadius - 1.f);
    IText text = mText;
    text.FGColor = lit ? kAccent : (mOffered ? kCream : kUnlitText);
    g.DrawText(text, slot == 0 ? "A" : "B", half);
  }
  const float grooveX = mRECT.L + kCompareButtonWidth;
  g.DrawLine(kGroove, grooveX, mRECT.T + 1.f, grooveX, mRECT.B - 1.5f);
  if (mOffered) {
    // A bar under the live letter, so the state reads without colour too.
    const IRECT half = HalfRECT(mLiveSlot);
    g.FillRect(kAccent, IRECT(half.MW() - 3.5f, half.B - 3.f, half.MW() + 3.5f, half.B - 2.f));
  }
}

void CompareButtonsControl::OnMouseDown(float x, float, const IMouseMod& mod) {
  if (!mOffered) return;
  if (mod.R) {
    CompareSwitcher& switcher = mSwitcher;
    const int other = 1 - mLiveSlot;
    std::vector<IPopupMenuItem> items;
    items.push_back({other == 0 ? "Switch to A" : "Switch to B", {},
                     [&switcher, other] { switcher.RequestCompareSlot(other); }, true, false, false});
    items.push_back({"Copy A to B", {}, [&switcher] { switcher.RequestCompareCopy(0); }, true, false, true});
    items.push_back({"Copy B to A", {}, [&switcher] { switcher.RequestCompareCopy(1); }, true, false, false});
    mMenu.Open(std::move(items), mRECT);
    return;
  }
  const int slot = x < mRECT.L + kCompareButtonWidth ? 0 : 1;
  if (slot != mLiveSlot) mSwitcher.RequestCompareSlot(slot);
}

}  // namespace quillmere::editor
