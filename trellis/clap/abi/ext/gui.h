/* The plug-in's editor: embedded in a host window (or floating), sized in pixels. */
#pragma once

#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_GUI[] = "clap.gui";

// Window APIs; a plug-in supports at least the platform's native one.
static const CLAP_CONSTEXPR char CLAP_WINDOW_API_WIN32[] = "win32";
static const CLAP_CONSTEXPR char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const CLAP_CONSTEXPR char CLAP_WINDOW_API_X11[] = "x11";
static const CLAP_CONSTEXPR char CLAP_WINDOW_API_WAYLAND[] = "wayland";
static const CLAP_CONSTEXPR char CLAP_WINDOW_API_UIKIT[] = "uikit";

#ifdef __cplusplus
extern "C" {
#endif

typedef void *clap_hwnd;
typedef void *clap_nsview;
typedef void *clap_uiview;
typedef unsigned long clap_xwnd;

// A host window handle, read according to `api`.
typedef struct clap_window {
   const char *api;  // one of CLAP_WINDOW_API_*
   union {
      clap_nsview cocoa;
      clap_uiview uikit;
      clap_xwnd x11;
      clap_hwnd win32;
      void *ptr;  // for anything defined outside of clap
   };
} clap_window_t;

typedef struct clap_gui_resize_hints {
   bool can_resize_horizontally;
   bool can_resize_vertically;

   // Only meaningful if both of the above are true.
   bool preserve_aspect_ratio;
   uint32_t aspect_ratio_width;
   uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

// Sizes are in pixels on X11 and Windows, in points on macOS. All [main-thread].
typedef struct clap_plugin_gui {
   bool(CLAP_ABI *is_api_supported)(const clap_plugin_t *plugin, const char *api, bool is_floating);

   bool(CLAP_ABI *get_preferred_api)(const clap_plugin_t *plugin,
                                     const char **api,
                                     bool *is_floating);

   bool(CLAP_ABI *create)(const clap_plugin_t *plugin, const char *api, bool is_floating);

   void(CLAP_ABI *destroy)(const clap_plugin_t *plugin);

   // Ignored on APIs that carry the scale themselves (e.g. cocoa).
   bool(CLAP_ABI *set_scale)(const clap_plugin_t *plugin, double scale);

   bool(CLAP_ABI *get_size)(const clap_plugin_t *plugin, uint32_t *width, uint32_t *height);

   bool(CLAP_ABI *can_resize)(const clap_plugin_t *plugin);

   bool(CLAP_ABI *get_resize_hints)(const clap_plugin_t *plugin, clap_gui_resize_hints_t *hints);

   // Rounds a proposed size to the nearest one the plug-in accepts.
   bool(CLAP_ABI *adjust_size)(const clap_plugin_t *plugin, uint32_t *width, uint32_t *height);

   bool(CLAP_ABI *set_size)(const clap_plugin_t *plugin, uint32_t width, uint32_t height);

   // Embedded windows only.
   bool(CLAP_ABI *set_parent)(const clap_plugin_t *plugin, const clap_window_t *window);

   // Floating windows only.
   bool(CLAP_ABI *set_transient)(const clap_plugin_t *plugin, const clap_window_t *window);

   // Floating windows only.
   void(CLAP_ABI *suggest_title)(const clap_plugin_t *plugin, const char *title);

   bool(CLAP_ABI *show)(const clap_plugin_t *plugin);

   bool(CLAP_ABI *hide)(const clap_plugin_t *plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui {
   // [thread-safe & !floating]
   void(CLAP_ABI *resize_hints_changed)(const clap_host_t *host);

   // The host answers with set_size() if it accepts. [thread-safe & !floating]
   bool(CLAP_ABI *request_resize)(const clap_host_t *host, uint32_t width, uint32_t height);

   // [thread-safe]
   bool(CLAP_ABI *request_show)(const clap_host_t *host);

   // [thread-safe]
   bool(CLAP_ABI *request_hide)(const clap_host_t *host);

   // The floating window was closed, or the connection to the GUI was lost.
   // [thread-safe]
   void(CLAP_ABI *closed)(const clap_host_t *host, bool was_destroyed);
} clap_host_gui_t;

#ifdef __cplusplus
}
#endif
