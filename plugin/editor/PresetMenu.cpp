// The preset menu's items (see PresetMenu.h).
#include "plugin/editor/PresetMenu.h"

namespace quillmere::editor {

using trellis::gfx::IPopupMenuItem;

std::vector<IPopupMenuItem> BuildPresetMenu(PresetBrowser& browser, const PresetMenuCommands& commands) {
  const std::vector<PresetChoice> presets = browser.ListPresets();
  const PresetChoice loaded = browser.LoadedPreset();
  // A user preset counts as loaded only if it also has a file path; this also decides whether
  // Rename and Delete are enabled.
  const bool userLoaded = loaded.IsUser() && !loaded.path.empty();
  const auto isLoaded = [&](const PresetChoice& c) {
    // User presets match by path. Factory presets match by slot, but only while no user preset is
    // loaded, so a user preset never checks a factory item.
    return c.IsUser() ? userLoaded && c.path == loaded.path : !loaded.IsUser() && c.factorySlot == loaded.factorySlot;
  };
  const auto presetItem = [&](const PresetChoice& c) {
    IPopupMenuItem item;
    item.text = c.readable ? c.name : c.name + " (unreadable)";
    item.enabled = c.readable;
    item.checked = isLoaded(c);
    // The choice is captured by copy, so it outlives the list built here. The browser is captured
    // by reference and must outlive the menu.
    item.action = [&browser, c] { browser.LoadPreset(c); };
    return item;
  };

  std::vector<IPopupMenuItem> menu;
  // Groups follow the enum's order. User presets are left out, a group with no factory presets is
  // dropped, and a group is checked when it holds the loaded preset.
  for (int g = 0; g < kNumPresetGroups; ++g) {
    IPopupMenuItem group;
    group.text = PresetGroupName(static_cast<EPresetGroup>(g));
    for (const PresetChoice& c : presets) {
      if (c.IsUser() || static_cast<int>(c.group) != g) continue;
      group.submenu.push_back(presetItem(c));
      group.checked = group.checked || isLoaded(c);
    }
    if (!group.submenu.empty()) menu.push_back(std::move(group));
  }

  bool first = true;
  for (const PresetChoice& c : presets) {
    // Only the first user preset marks the break from the groups; with none, a disabled
    // placeholder stands in its place.
    if (!c.IsUser()) continue;
    menu.push_back(presetItem(c));
    menu.back().separatorAbove = first;
    first = false;
  }
  if (first) menu.push_back({"No user presets yet", {}, nullptr, false, false, true});

  menu.push_back({"Save as\xE2\x80\xA6", {}, commands.saveAs, true, false, true});
  menu.push_back({"Rename\xE2\x80\xA6", {}, commands.rename, userLoaded, false, false});
  // Delete has no action of its own; its one submenu item, present only while a user preset is
  // loaded, does the deleting.
  IPopupMenuItem remove{"Delete\xE2\x80\xA6", {}, nullptr, userLoaded, false, false};
  if (userLoaded) {
    remove.submenu.push_back({"Delete \xE2\x80\x9C" + loaded.name + "\xE2\x80\x9D", {},
                              [&browser] { browser.DeleteLoadedUserPreset(); }, true, false, false});
  }
  menu.push_back(std::move(remove));
  menu.push_back({"Reveal in file manager", {}, commands.reveal, true, false, false});
  return menu;
}

}  // namespace quillmere::editor
