/* Draft: small curves (a transfer curve, a gain-reduction history, ...) that the host draws in
   its mixer or device strip. */
#pragma once

#include "trellis/clap/abi/plugin.h"

static const CLAP_CONSTEXPR char CLAP_EXT_MINI_CURVE_DISPLAY[] = "clap.mini-curve-display/3";

#ifdef __cplusplus
extern "C" {
#endif

enum clap_mini_curve_display_curve_kind {
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_UNSPECIFIED = 0,
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_RESPONSE = 1,
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_PHASE_RESPONSE = 2,
   // Output level over input level.
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TRANSFER_CURVE = 3,
   // Gain reduction over time.
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_REDUCTION = 4,
   CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TIME_SERIES = 5,
};

typedef struct clap_mini_curve_display_curve_data {
   // A clap_mini_curve_display_curve_kind, set by the plug-in.
   int32_t curve_kind;

   // The host's buffer: values_count points spread evenly over the x range, each mapping
   // the y range onto 0..65535.
   uint16_t *values;
   uint32_t values_count;
} clap_mini_curve_display_curve_data_t;

typedef struct clap_plugin_mini_curve_display {
   // [main-thread]
   uint32_t(CLAP_ABI *get_curve_count)(const clap_plugin_t *plugin);

   // Fills up to curves_size curves and returns how many it filled. [main-thread]
   uint32_t(CLAP_ABI *render)(const clap_plugin_t *plugin,
                              clap_mini_curve_display_curve_data_t *curves,
                              uint32_t curves_size);

   // The host shows the curves (true) or stopped showing them (false). [main-thread]
   void(CLAP_ABI *set_observed)(const clap_plugin_t *plugin, bool is_observed);

   // Names the axes of one curve. [main-thread]
   bool(CLAP_ABI *get_axis_name)(const clap_plugin_t *plugin,
                                 uint32_t curve_index,
                                 char *x_name,
                                 char *y_name,
                                 uint32_t name_capacity);
} clap_plugin_mini_curve_display_t;

typedef struct clap_mini_curve_display_curve_hints {
   // The ranges the host's display covers.
   double x_min;
   double x_max;
   double y_min;
   double y_max;
} clap_mini_curve_display_curve_hints_t;

enum clap_mini_curve_display_change_flags {
   // The curve's values changed.
   CLAP_MINI_CURVE_DISPLAY_CURVE_CHANGED = 1 << 0,

   // The curve's axis names changed.
   CLAP_MINI_CURVE_DISPLAY_AXIS_NAME_CHANGED = 1 << 1,
};

typedef struct clap_host_mini_curve_display {
   // The host's ranges for one kind of curve; false when it has none. [main-thread]
   bool(CLAP_ABI *get_hints)(const clap_host_t *host,
                             uint32_t curve_kind,
                             clap_mini_curve_display_curve_hints_t *hints);

   // The curves change on their own (a history, for example), so the host should render
   // them regularly while it shows them. [main-thread]
   void(CLAP_ABI *set_dynamic)(const clap_host_t *host, bool is_dynamic);

   // flags are clap_mini_curve_display_change_flags. [main-thread]
   void(CLAP_ABI *changed)(const clap_host_t *host, uint32_t flags);
} clap_host_mini_curve_display_t;

#ifdef __cplusplus
}
#endif
