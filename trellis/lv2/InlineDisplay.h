// The inline-display extension Ardour and Mixbus offer: a plug-in hands the
// host a small picture for the mixer strip through the extension data
// kInlineDisplayInterfaceUri, and the host may offer the feature
// kQueueDrawUri, which the plug-in calls from run() when the picture changed.
// lv2-dev does not ship this extension; the layouts are the published ones.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

namespace trellis::lv2 {

inline constexpr const char* kInlineDisplayInterfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
inline constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

// An image in cairo's ARGB32 format (premultiplied), owned by the plug-in and
// valid until the next render.
struct InlineDisplayImage {
  unsigned char* data;
  int width;
  int height;
  int stride;
};

// Extension data: called by the host on its GUI thread, never the audio thread.
struct InlineDisplayInterface {
  InlineDisplayImage* (*render)(LV2_Handle instance, uint32_t width, uint32_t maxHeight);
};

// The host's feature data: queue_draw(handle) is real-time safe.
struct InlineDisplayQueueDraw {
  void* handle;
  void (*queue_draw)(void* handle);
};

}  // namespace trellis::lv2
