// The preset bar in the editor's top strip: "◀" and "▶" load the previous and
// the next preset (wrapping around at either end), and a click on the name
// between them opens the preset menu. The name is the instance's loaded
// preset, with " *" once a parameter differs from it; the instance pushes it
// on its idle timer (SetPresetText), so the bar keeps no preset state.
#pragma once

#include <string>

#include "gfx/IControl.h"
#include "gfx/controls/IBitmapBase.h"
#include "gfx/controls/IPopupMenuControl.h"
#include "plugin/editor/CompareButtonsControl.h"
#include "plugin/presets/PresetBrowser.h"

namespace quillmere::editor {

inline constexpr int kPresetBarTag = 6;
inline constexpr float kPresetBarX = 234.f;
inline constexpr float kPresetBarY = 3.f;
inline constexpr float kPresetBarButtonWidth = 14.f;

class PresetBarControl : public trellis::gfx::IControl, public trellis::gfx::IBitmapBase {
 public:
  PresetBarControl(float x, float y, const trellis::gfx::IBitmap& bitmap, PresetBrowser& browser,
                   trellis::gfx::IPopupMenuControl& menu);

  // Idle timer (inside WithEditor): true when the text changed.
  bool SetPresetText(const std::string& text);
  const std::string& GetPresetText() const { return mPresetText; }
  // The name's field between the two buttons.
  trellis::gfx::IRECT NameRECT() const;

  void Draw(trellis::gfx::IGfxContext& g) override;
  void OnRescale() override;
  void OnMouseDown(float x, float y, const trellis::gfx::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const trellis::gfx::IMouseMod& mod) override { OnMouseDown(x, y, mod); }

 private:
  void OpenMenu();
  // The text field for "Save as…" and "Rename…", over the bar and wider.
  void AskForName(const std::string& initial, bool rename);

  PresetBrowser& mBrowser;
  trellis::gfx::IPopupMenuControl& mMenu;
  std::string mPresetText;
};

// Attaches the bar, the A/B compare buttons beside it and, last of all, the
// menu the bar opens; false (and nothing attached) when the bar's artwork,
// "presetbar.png", does not load.
bool AttachPresetBar(trellis::gfx::IGfxContext& g, PresetBrowser& browser, CompareSwitcher& compare);

}  // namespace quillmere::editor
