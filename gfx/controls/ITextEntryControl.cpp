// Editing, drawing and the commit/cancel protocol of the editor's text field.
#include "gfx/controls/ITextEntryControl.h"

#include <algorithm>
#include <utility>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {

constexpr float kPadding = 3.f;  // points between the frame and the text
// Virtual-key codes compared with IKeyPress::VK.
constexpr int kVKBackspace = 8, kVKEnter = 13, kVKEscape = 27, kVKEnd = 35, kVKHome = 36, kVKLeft = 37,
              kVKRight = 39, kVKDelete = 46;

// UTF-8 continuation bytes have the form 10xxxxxx; the boundary functions skip them so the caret
// never lands inside a multi-byte character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One line of pasted text, without control characters.
std::string SingleLine(const std::string& text) {
  // Everything from the first CR or LF on is dropped; when neither occurs, find_first_of gives
  // npos and substr keeps the whole text.
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  // Drops bytes below 0x20 and DEL; every byte of a multi-byte UTF-8 character is 0x80 or above,
  // so those characters stay.
  std::erase_if(line, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  return line;
}

}  // namespace

ITextEntryControl::ITextEntryControl() : IControl(IRECT()) {
  mText = IText(14.f, mTextColor, nullptr, kAlignNear, kVAlignMiddle);
  // Starts hidden; only Open shows it.
  Hide(true);
}

void ITextEntryControl::SetColors(const IColor& background, const IColor& text, const IColor& selection,
                                  const IColor& errorBackground) {
  mBackground = background;
  mTextColor = text;
  mSelection = selection;
  mErrorBackground = errorBackground;
  SetDirty(false);
}

void ITextEntryControl::Open(const IRECT& bounds, const std::string& text, CommitFunc onCommit,
                             CancelFunc onCancel) {
  // The earlier caller's cancel function runs before its callbacks are replaced.
  if (mOpen) Cancel();
  // Commit compares this count before and after its callback to tell whether the field was
  // reopened meanwhile.
  ++mOpenCount;
  SetTargetAndDrawRECTs(bounds);
  mEditText = SingleLine(text);
  mAnchor = 0;
  // Anchor at 0 and caret at the end select the whole text, so the first typed character replaces
  // it.
  mCaret = int(mEditText.size());
  mScroll = 0.f;
  mError = false;
  mOnCommit = std::move(onCommit);
  mOnCancel = std::move(onCancel);
  mOpen = true;
  Hide(false);
  // Scrolls the caret, now at the end of the text, into view and repaints.
  Edited();
  if (IGfxContext* g = GetUI()) g->SetKeyboardFocus(true);
}

void ITextEntryControl::Close() {
  mOpen = false;
  mError = false;
  mOnCommit = nullptr;
  mOnCancel = nullptr;
  Hide(true);
  if (IGfxContext* g = GetUI()) {
    // The next frame repaints what lay under the field, wherever it opens next.
    g->SetRectDirty(mRECT);
    g->SetKeyboardFocus(false);
  }
}

bool ITextEntryControl::Commit() {
  if (!mOpen) return false;
  // Snapshot of the opening count, checked against mOpenCount once the callback returns.
  const unsigned opened = mOpenCount;
  // The function may open the field again (a follow-up question); a copy
  // outlives that.
  const CommitFunc onCommit = mOnCommit;
  // A missing commit function counts as acceptance.
  const bool accepted = !onCommit || onCommit(mEditText);
  // When the callback reopened the field, the new session is left alone: it is neither closed nor
  // put in the error state.
  if (opened != mOpenCount) return accepted;
  if (accepted) {
    Close();
  } else {
    mError = true;
    SetDirty(false);
  }
  return accepted;
}

void ITextEntryControl::Cancel() {
  if (!mOpen) return;
  // Moved out before Close clears it and called after Close, so a cancel function that reopens the
  // field finds it closed and its new callbacks are not wiped.
  const CancelFunc onCancel = std::move(mOnCancel);
  Close();
  if (onCancel) onCancel();
}

std::string ITextEntryControl::GetSelectedText() const {
  // Caret and anchor may be in either order; min and max give the selected byte range.
  const int from = std::min(mCaret, mAnchor), to = std::max(mCaret, mAnchor);
  return mEditText.substr(size_t(from), size_t(to - from));
}

// ---------------------------------------------------------------- editing

void ITextEntryControl::Edited() {
  // Keep the caret inside the visible part of the field.
  const float visible = std::max(0.f, mRECT.W() - 2.f * kPadding);
  const float caretX = TextWidth(mCaret);
  // With 100 points visible, a caret at x = 130 and no scroll, mScroll becomes 30, putting the
  // caret at the right edge.
  if (caretX - mScroll > visible) mScroll = caretX - visible;
  // Continuing that example, a caret moved back to x = 20 sits at -10 on screen, so mScroll drops
  // to 20 and the caret lands at the left edge.
  if (caretX - mScroll < 0.f) mScroll = caretX;
  SetDirty(false);
}

void ITextEntryControl::ReplaceSelection(const std::string& text) {
  const int from = std::min(mCaret, mAnchor), to = std::max(mCaret, mAnchor);
  mEditText.replace(size_t(from), size_t(to - from), text);
  // The caret ends after the inserted text with nothing selected; replacing bytes 2 to 5 with "ab"
  // puts both ends at 4.
  mCaret = mAnchor = from + int(text.size());
  mError = false;  // the text is being corrected
  Edited();
}

void ITextEntryControl::MoveCaret(int to, bool extend) {
  // Offsets outside the text are clamped, so callers may pass any value.
  mCaret = std::clamp(to, 0, int(mEditText.size()));
  if (!extend) mAnchor = mCaret;
  Edited();
}

int ITextEntryControl::PreviousBoundary(int at) const {
  if (at <= 0) return 0;
  // Steps back one byte, then over continuation bytes to the lead byte; in "aé" (bytes a, C3, A9)
  // starting at 3 this stops at 1.
  --at;
  while (at > 0 && IsContinuationByte(mEditText[size_t(at)])) --at;
  return at;
}

int ITextEntryControl::NextBoundary(int at) const {
  const int size = int(mEditText.size());
  if (at >= size) return size;
  // From offset 1 in the same "aé" text, this steps past the continuation byte at 2 and stops at
  // 3.
  ++at;
  while (at < size && IsContinuationByte(mEditText[size_t(at)])) ++at;
  return at;
}

float ITextEntryControl::TextWidth(int bytes) {
  IGfxContext* g = GetUI();
  // No context or an empty prefix gives width 0, which also covers offset 0.
  if (!g || bytes <= 0) return 0.f;
  IRECT box;
  // Width of the text's first `bytes` bytes, taken from the value MeasureText returns.
  return g->MeasureText(mText, mEditText.substr(0, size_t(bytes)).c_str(), box);
}

// The text starts at the padded left edge, shifted left by the scroll.
float ITextEntryControl::TextLeft() { return mRECT.L + kPadding - mScroll; }

int ITextEntryControl::OffsetAt(float x) {
  const float local = x - TextLeft();
  int best = 0;
  // Offset 0 is the first candidate, at the distance from the text's left edge.
  float bestDistance = std::abs(local);
  // On empty text NextBoundary(0) is 0, so the loop never runs and 0 is returned; otherwise the
  // break at the end of the text stops it.
  for (int at = NextBoundary(0); at > best; at = NextBoundary(at)) {
    const float distance = std::abs(TextWidth(at) - local);
    // Strictly nearer only, so a tie keeps the offset further left.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = at;
    }
    if (at == int(mEditText.size())) break;
  }
  return best;
}

// ---------------------------------------------------------------- input

void ITextEntryControl::OnMouseDown(float x, float, const IMouseMod& mod) {
  if (!mOpen || !mod.L) return;
  // Shift-click keeps the anchor, extending the selection to the click.
  MoveCaret(OffsetAt(x), mod.S);
}

void ITextEntryControl::OnMouseDrag(float x, float, float, float, const IMouseMod& mod) {
  if (!mOpen || !mod.L) return;
  MoveCaret(OffsetAt(x), true);
}

void ITextEntryControl::OnMouseDblClick(float, float, const IMouseMod&) {
  if (!mOpen) return;
  mAnchor = 0;
  // With the anchor set to 0 just before, extending to the end selects all of the text.
  MoveCaret(int(mEditText.size()), true);
}

bool ITextEntryControl::UsesKey(const IKeyPress& key) {
  // With Ctrl held and Alt not, only A, C, V and X are claimed; every other Ctrl key goes on as
  // usual.
  if (key.C && !key.A) return key.VK == 'A' || key.VK == 'C' || key.VK == 'V' || key.VK == 'X';
  switch (key.VK) {
    case kVKEnter:
    case kVKEscape:
    case kVKLeft:
    case kVKRight:
    case kVKHome:
    case kVKEnd:
    case kVKBackspace:
    case kVKDelete:
      return true;
    default:
      break;
  }
  // Any other key is claimed when its first byte is not a control byte; lead bytes of multi-byte
  // characters are 0x80 or above and count as text.
  const auto first = static_cast<unsigned char>(key.utf8[0]);
  return !key.C && !key.A && first >= 0x20 && first != 0x7F;
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key) {
  if (!mOpen) return false;
  const int from = std::min(mCaret, mAnchor), to = std::max(mCaret, mAnchor);
  const bool selection = from != to;
  IGfxContext* g = GetUI();

  // Ctrl together with Alt skips the clipboard commands and is handled like the other keys below.
  if (key.C && !key.A) {
    switch (key.VK) {
      case 'A':
        mAnchor = 0;
        MoveCaret(int(mEditText.size()), true);
        return true;
      case 'C':
      case 'X':
        // Copy and cut change nothing without a selection but still consume the key.
        if (selection && g) g->SetTextInClipboard(GetSelectedText().c_str());
        if (key.VK == 'X' && selection) ReplaceSelection("");
        return true;
      case 'V': {
        std::string pasted;
        // Pasted text is cut to one line without control characters and replaces any selection; a
        // failed clipboard read changes nothing.
        if (g && g->GetTextFromClipboard(pasted)) ReplaceSelection(SingleLine(pasted));
        return true;
      }
      default:
        break;
    }
  }

  switch (key.VK) {
    case kVKEnter:
      // The result is not needed: a rejected text keeps the field open in its error colours.
      Commit();
      return true;
    case kVKEscape:
      Cancel();
      return true;
    case kVKLeft:
      // With a selection and no Shift, Left collapses it to its left end; otherwise the caret
      // steps back one character, extending the selection while Shift is held.
      MoveCaret(selection && !key.S ? from : PreviousBoundary(mCaret), key.S);
      return true;
    case kVKRight:
      MoveCaret(selection && !key.S ? to : NextBoundary(mCaret), key.S);
      return true;
    case kVKHome:
      MoveCaret(0, key.S);
      return true;
    case kVKEnd:
      MoveCaret(int(mEditText.size()), key.S);
      return true;
    case kVKBackspace:
      // Without a selection, the character before the caret becomes the selection so
      // ReplaceSelection deletes it; at offset 0 nothing is selected and nothing is removed.
      if (!selection) mAnchor = PreviousBoundary(mCaret);
      ReplaceSelection("");
      return true;
    case kVKDelete:
      // Same as Backspace but for the character after the caret; at the end of the text nothing is
      // removed.
      if (!selection) mAnchor = NextBoundary(mCaret);
      ReplaceSelection("");
      return true;
    default:
      break;
  }

  const auto first = static_cast<unsigned char>(key.utf8[0]);
  // Same test as UsesKey: the key's UTF-8 text replaces the selection.
  if (!key.C && !key.A && first >= 0x20 && first != 0x7F) {
    ReplaceSelection(key.utf8);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- drawing

void ITextEntryControl::Draw(IGfxContext& g) {
  if (!mOpen) return;
  // The error colour stays until ReplaceSelection clears mError on the next edit.
  g.FillRect(mError ? mErrorBackground : mBackground, mRECT);
  const float left = TextLeft();
  const IRECT inner(mRECT.L + 1.f, mRECT.T + 2.f, mRECT.R - 1.f, mRECT.B - 2.f);
  if (mCaret != mAnchor) {
    const float x1 = left + TextWidth(std::min(mCaret, mAnchor));
    const float x2 = left + TextWidth(std::max(mCaret, mAnchor));
    // The highlight is clipped to the inner rectangle, since scrolled text can reach past the
    // field's edges.
    g.FillRect(mSelection, IRECT(std::max(x1, inner.L), inner.T, std::min(x2, inner.R), inner.B));
  }
  IText style = mText;
  style.FGColor = mTextColor;
  style.align = kAlignNear;
  style.valign = kVAlignMiddle;
  // The one-point rectangle only fixes the left edge, which includes the scroll, and the vertical
  // centre; the text is laid out from there with near alignment.
  g.DrawText(style, mEditText.c_str(), IRECT(left, mRECT.T, left + 1.f, mRECT.B));
  const float caretX = left + TextWidth(mCaret);
  g.DrawLine(mTextColor, caretX, inner.T + 1.f, caretX, inner.B - 1.f);
  g.DrawRect(mError ? mErrorBorder : mBorder, mRECT.GetPadded(-0.5f));
}

}  // namespace trellis::gfx
