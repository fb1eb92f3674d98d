// A small picture of what the plug-in is doing, for a host to show in its
// mixer or track strip: pixels in cairo's ARGB32 layout (one native-endian
// 32-bit word per pixel, alpha in the top byte, colours premultiplied by it),
// owned by the plug-in.
#pragma once

#include <cstdint>

namespace trellis {

struct StripPicture {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int strideBytes = 0;
};

}  // namespace trellis
