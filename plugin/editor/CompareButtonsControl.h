// The A/B compare buttons in the editor's top strip, beside the preset bar:
// two halves of one small dark window, "A" and "B", the live setting's half
// lit in the face's accent. A click on the other half switches to it (the
// instance does the switch on the main thread, where the host hears every
// parameter move); a right-click opens a menu with the switch and both
// copies, for hosts that show no plug-in menu of their own. The instance
// pushes which half is live on its idle timer (SetLiveSlot), so the buttons
// keep no compare state.
#pragma once

#include "gfx/IControl.h"
#include "gfx/controls/IPopupMenuControl.h"

namespace quillmere::editor {

inline constexpr int kCompareButtonsTag = 7;
// Left of the version text, on the preset bar's line and of its height.
inline constexpr float kCompareButtonsX = 158.f;
inline constexpr float kCompareButtonsY = 3.f;
inline constexpr float kCompareButtonWidth = 17.f;
inline constexpr float kCompareButtonsHeight = 17.f;

// What the buttons ask of the instance.
class CompareSwitcher {
 public:
  virtual ~CompareSwitcher() = default;
  // Any thread: 0 while A is live, 1 while B is.
  virtual int LiveCompareSlot() const = 0;
  // Any thread: false where the editor's instance only mirrors the one the
  // host saves (an LV2 UI without instance access), so a second setting
  // kept here would be lost.
  virtual bool CompareOffered() const = 0;
  // Editor display thread: makes `slot` live, or copies slot `from` over
  // the other one; returns at once.
  virtual void RequestCompareSlot(int slot) = 0;
  virtual void RequestCompareCopy(int from) = 0;
};

class CompareButtonsControl : public trellis::gfx::IControl {
 public:
  CompareButtonsControl(float x, float y, CompareSwitcher& switcher, trellis::gfx::IPopupMenuControl& menu);

  // Idle timer (inside WithEditor): true when what the buttons show changed.
  bool SetLiveSlot(int slot, bool offered);
  int GetLiveSlot() const { return mLiveSlot; }

  void Draw(trellis::gfx::IGfxContext& g) override;
  void OnMouseDown(float x, float y, const trellis::gfx::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const trellis::gfx::IMouseMod& mod) override { OnMouseDown(x, y, mod); }

 private:
  trellis::gfx::IRECT HalfRECT(int slot) const;

  CompareSwitcher& mSwitcher;
  trellis::gfx::IPopupMenuControl& mMenu;
  int mLiveSlot = 0;
  bool mOffered = true;
};

}  // namespace quillmere::editor
