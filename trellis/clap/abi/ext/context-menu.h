/* Context menus: the host's menu for a parameter (or the whole plug-in), with
   items the plug-in adds, popped up by the host where the plug-in asks. */
#pragma once

#include "trellis/clap/abi/id.h"
#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";

// The draft id, still asked for by older hosts.
static const CLAP_CONSTEXPR char CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

#ifdef __cplusplus
extern "C" {
#endif

// What a menu is about.
enum {
   CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0,
   CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1,
};

typedef struct clap_context_menu_target {
   uint32_t kind;
   clap_id id;  // the parameter id for a parameter target
} clap_context_menu_target_t;

// Item kinds; the data of each follows.
enum {
   CLAP_CONTEXT_MENU_ITEM_ENTRY,          // clap_context_menu_entry_t
   CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY,    // clap_context_menu_check_entry_t
   CLAP_CONTEXT_MENU_ITEM_SEPARATOR,      // no data
   CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU,  // clap_context_menu_submenu_t
   CLAP_CONTEXT_MENU_ITEM_END_SUBMENU,    // no data
   CLAP_CONTEXT_MENU_ITEM_TITLE,          // clap_context_menu_item_title_t
};
typedef uint32_t clap_context_menu_item_kind_t;

typedef struct clap_context_menu_entry {
   const char *label;
   bool is_enabled;
   clap_id action_id;
} clap_context_menu_entry_t;

typedef struct clap_context_menu_check_entry {
   const char *label;
   bool is_enabled;
   bool is_checked;
   clap_id action_id;
} clap_context_menu_check_entry_t;

typedef struct clap_context_menu_item_title {
   const char *title;
   bool is_enabled;
} clap_context_menu_item_title_t;

typedef struct clap_context_menu_submenu {
   const char *label;
   bool is_enabled;
} clap_context_menu_submenu_t;

// Collects the items of a menu being built.
typedef struct clap_context_menu_builder {
   void *ctx;

   bool(CLAP_ABI *add_item)(const struct clap_context_menu_builder *builder,
                            clap_context_menu_item_kind_t item_kind,
                            const void *item_data);

   // Whether the builder takes items of this kind.
   bool(CLAP_ABI *supports)(const struct clap_context_menu_builder *builder,
                            clap_context_menu_item_kind_t item_kind);
} clap_context_menu_builder_t;

typedef struct clap_plugin_context_menu {
   // Adds the plug-in's items for the target. [main-thread]
   bool(CLAP_ABI *populate)(const clap_plugin_t *plugin,
                            const clap_context_menu_target_t *target,
                            const clap_context_menu_builder_t *builder);

   // Carries out one of the plug-in's items. [main-thread]
   bool(CLAP_ABI *perform)(const clap_plugin_t *plugin,
                           const clap_context_menu_target_t *target,
                           clap_id action_id);
} clap_plugin_context_menu_t;

typedef struct clap_host_context_menu {
   // Adds the host's items for the target. [main-thread]
   bool(CLAP_ABI *populate)(const clap_host_t *host,
                            const clap_context_menu_target_t *target,
                            const clap_context_menu_builder_t *builder);

   // Carries out one of the host's items. [main-thread]
   bool(CLAP_ABI *perform)(const clap_host_t *host,
                           const clap_context_menu_target_t *target,
                           clap_id action_id);

   // Whether the host can pop up a menu for the plug-in. [main-thread]
   bool(CLAP_ABI *can_popup)(const clap_host_t *host);

   // Pops up the menu for the target at (x, y) of the plug-in's window on
   // the given screen. [main-thread & !floating]
   bool(CLAP_ABI *popup)(const clap_host_t *host,
                         const clap_context_menu_target_t *target,
                         int32_t screen_index,
                         int32_t x,
                         int32_t y);
} clap_host_context_menu_t;

#ifdef __cplusplus
}
#endif
