// Decodes a PNG file into a cairo image surface, as cairo's own loader does,
// pixel for pixel, but into memory that the kernel may back with huge pages:
// the editor's largest bitmaps (the knob grid is 17 MB at 2x) otherwise cost as
// much in page faults as in decoding on a virtual machine.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace trellis::gfx {

// A surface in an error state when the file cannot be read or decoded.
// The most pixels an image may have: more is refused as damaged.
constexpr uint64_t kMaxPngPixels = 64u * 1024u * 1024u;

cairo_surface_t* DecodePngFile(const char* path);

}  // namespace trellis::gfx
