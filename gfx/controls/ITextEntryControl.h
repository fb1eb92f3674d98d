// The editor's one-line text field, drawn by the editor over its artwork: a
// caret, a selection made with the mouse or Shift with the arrows, Home/End,
// Backspace/Delete, and Ctrl+A/C/V/X through the window's clipboard. Enter or
// a click elsewhere commits, Escape cancels.
//
// It knows nothing of parameters: whoever opens it passes the text and two
// functions. The commit function says whether it took the text; when it did
// not, the field stays open in its error colour until the text changes or the
// field is cancelled. The graphics context owns the one field of an editor,
// draws it above every control and routes input to it while it is open (see
// IGfxContext::OpenTextEntry). All calls happen under the window's lock.
#pragma once

#include <functional>
#include <string>

#include "gfx/IControl.h"

namespace trellis::gfx {

class ITextEntryControl : public IControl {
 public:
  // True when the text was taken; the field then closes.
  using CommitFunc = std::function<bool(const std::string& text)>;
  using CancelFunc = std::function<void()>;

  ITextEntryControl();

  // Opens over `bounds` with `text` selected as a whole. A field already open
  // is cancelled first.
  void Open(const IRECT& bounds, const std::string& text, CommitFunc onCommit, CancelFunc onCancel);
  bool IsOpen() const { return mOpen; }
  // Offers the text to the commit function; true when it was taken (the field closed).
  bool Commit();
  void Cancel();

  bool InError() const { return mError; }
  const std::string& GetEditText() const { return mEditText; }
  // Byte offsets into the text: the caret and the other end of the selection.
  int GetCaret() const { return mCaret; }
  int GetAnchor() const { return mAnchor; }
  std::string GetSelectedText() const;

  // The field's colours; the text style (font, size) is the control's IText.
  void SetColors(const IColor& background, const IColor& text, const IColor& selection,
                 const IColor& errorBackground);

  void Draw(IGfxContext& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  // False for keys the field has no use for, which then go on as usual.
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  // Whether an open field acts on `key` (so its release is the field's too).
  static bool UsesKey(const IKeyPress& key);

 private:
  void Close();
  void Edited();
  void ReplaceSelection(const std::string& text);
  void MoveCaret(int to, bool extend);
  int PreviousBoundary(int at) const;
  int NextBoundary(int at) const;
  // Byte offset of the character boundary nearest to editor x coordinate `x`.
  int OffsetAt(float x);
  float TextWidth(int bytes);
  float TextLeft();

  std::string mEditText;
  int mCaret = 0;
  int mAnchor = 0;
  float mScroll = 0.f;  // points the text is shifted left to keep the caret in view
  bool mOpen = false;
  bool mError = false;
  unsigned mOpenCount = 0;  // tells whether a callback reopened the field
  CommitFunc mOnCommit;
  CancelFunc mOnCancel;
  IColor mBackground{255, 250, 250, 246};
  IColor mTextColor{255, 30, 30, 30};
  IColor mSelection{255, 160, 196, 240};
  IColor mErrorBackground{255, 255, 196, 190};
  IColor mBorder{255, 90, 90, 90};
  IColor mErrorBorder{255, 200, 30, 20};
};

}  // namespace trellis::gfx
