// clap.context-menu/1: the plug-in's items in the host's menus ("Enter value…"
// and "Reset to default" for a parameter; "Reset all to default", "Show Graph"
// or "Hide Graph", the A/B compare entries and the About notice for the whole
// plug-in), and the right-click on a parameter's control that asks the host
// to pop its menu up.
#include <string>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/paths/ResourceLookup.h"

namespace trellis {

namespace {

enum ContextAction : clap_id {
  kActionEnterValue = 1,
  kActionResetToDefault = 2,
  kActionResetAllToDefault = 3,
  kActionAbout = 4,
  kActionShowGraph = 5,
  kActionHideGraph = 6,
  kActionSwitchToA = 10,
  kActionSwitchToB = 11,
  kActionCopyAToB = 12,
  kActionCopyBToA = 13,
};

bool AddEntry(const clap_context_menu_builder* builder, const char* label, clap_id action) {
  const clap_context_menu_entry entry{label, true, action};
  return builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY, &entry);
}

bool Supports(const clap_context_menu_builder* builder, clap_context_menu_item_kind_t kind) {
  return builder->supports && builder->supports(builder, kind);
}

// "Switch to" the slot that is not live, and both copies: in a submenu
// "Compare A/B" where the host draws submenus, else as plain entries.
bool AddCompareEntries(const clap_context_menu_builder* builder, ECompareSlot active) {
  const bool submenu =
      Supports(builder, CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU) && Supports(builder, CLAP_CONTEXT_MENU_ITEM_END_SUBMENU);
  if (submenu) {
    const clap_context_menu_submenu compare{"Compare A/B", true};
    if (!builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, &compare)) return false;
  }
  const bool added = (active == kCompareSlotA ? AddEntry(builder, "Switch to B", kActionSwitchToB)
                                               : AddEntry(builder, "Switch to A", kActionSwitchToA)) &&
                     AddEntry(builder, "Copy A to B", kActionCopyAToB) &&
                     AddEntry(builder, "Copy B to A", kActionCopyBToA);
  return added && (!submenu || builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, nullptr));
}

}  // namespace

bool IClapPlugin::contextMenuPopulate(const clap_context_menu_target* target,
                                      const clap_context_menu_builder* builder) noexcept {
  if (!target || !builder || !builder->add_item) return false;
  if (builder->supports && !builder->supports(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY)) return true;
  if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_PARAM) {
    if (!IsValidParamId(target->id)) return false;
    return AddEntry(builder, "Enter value\xe2\x80\xa6", kActionEnterValue) &&
           AddEntry(builder, "Reset to default", kActionResetToDefault);
  }
  if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL) {
    const std::string about = std::string("About ") + clapPlugin()->desc->name + "\xe2\x80\xa6";
    if (!AddEntry(builder, "Reset all to default", kActionResetAllToDefault)) return false;
    // The one of the two that applies: the graph below the editor's face.
    if (HasGraphPanel()) {
      const bool shown = GraphPanelShown();
      if (!AddEntry(builder, shown ? "Hide Graph" : "Show Graph", shown ? kActionHideGraph : kActionShowGraph))
        return false;
    }
    return AddCompareEntries(builder, ActiveCompareSlot()) && AddEntry(builder, about.c_str(), kActionAbout);
  }
  return false;
}

bool IClapPlugin::contextMenuPerform(const clap_context_menu_target* target, clap_id actionId) noexcept {
  if (!target) return false;
  if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_PARAM) {
    if (!IsValidParamId(target->id)) return false;
    const int paramIdx = static_cast<int>(target->id);
    switch (actionId) {
      case kActionEnterValue: return PromptForParamValue(paramIdx);
      case kActionResetToDefault: ResetParamToDefaultFromUI(paramIdx); return true;
      default: return false;
    }
  }
  if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL) {
    switch (actionId) {
      case kActionResetAllToDefault: ResetAllParamsToDefaultFromUI(); return true;
      // A menu shown before the live slot changed may offer a switch to the
      // slot that is now live: it has nothing left to do.
      case kActionSwitchToA: SwitchCompareSlot(kCompareSlotA); return true;
      case kActionSwitchToB: SwitchCompareSlot(kCompareSlotB); return true;
      case kActionCopyAToB: CopyCompareSlot(kCompareSlotA); return true;
      case kActionCopyBToA: CopyCompareSlot(kCompareSlotB); return true;
      case kActionAbout: ShowAboutBox(); return EditorIsOpen();
      case kActionShowGraph: return HasGraphPanel() && ShowGraphPanel(true);
      case kActionHideGraph: return HasGraphPanel() && ShowGraphPanel(false);
      default: return false;
    }
  }
  return false;
}

bool IClapPlugin::RequestHostParamMenu(int paramIdx, int xPx, int yPx) {
  const clap_host_context_menu* menu = hostContextMenu();
  if (!menu || !menu->can_popup || !menu->popup) return false;
  // The host's menu is main-thread business; a host that cannot pop it up
  // now leaves the click to typed entry after all.
  runOnMainThread([this, menu, paramIdx, xPx, yPx] {
    if (isBeingDestroyed()) return;
    const clap_context_menu_target target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, static_cast<clap_id>(paramIdx)};
    if (!(menu->can_popup(host()) && menu->popup(host(), &target, 0, xPx, yPx))) PromptForParamValue(paramIdx);
  });
  return true;
}

std::vector<std::string> IClapPlugin::AboutLines() const {
  std::string resources;
  BundleResourcePath(resources);
  const clap_plugin_descriptor* desc = clapPlugin()->desc;
  return {std::string(desc->name) + " " + desc->version, std::string("Built ") + __DATE__,
          "Resources: " + (resources.empty() ? std::string("(none found)") : resources)};
}

}  // namespace trellis
