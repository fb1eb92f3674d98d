// The items of the editor's preset menu: the factory presets in one submenu
// per group, the user presets, then the commands on them.
#pragma once

#include <functional>
#include <vector>

#include "gfx/controls/IPopupMenuControl.h"
#include "plugin/presets/PresetBrowser.h"

namespace quillmere::editor {

// What the commands do that need the editor (a text field, the window).
struct PresetMenuCommands {
  std::function<void()> saveAs;
  std::function<void()> rename;
  std::function<void()> reveal;
};

// Choosing a preset loads it through `browser`; the loaded one carries a dot.
// Rename and Delete are offered only while a user preset is loaded; Delete
// asks once more in a submenu.
std::vector<trellis::gfx::IPopupMenuItem> BuildPresetMenu(PresetBrowser& browser, const PresetMenuCommands& commands);

}  // namespace quillmere::editor
