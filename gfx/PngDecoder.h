// Decodes a PNG file into a cairo image surface, as cairo's own loader does,
// pixel for pixel, but into memory that the kernel may back with huge pages:
// the editor's largest bitmaps (the knob grid is 17 MB at 2x) otherwise cost as
// much in page faults as in decoding on a virtual machine.
#pragma once

#include <cairo.h>

namespace trellis::gfx {

// A surface in an error state when the file cannot be read or decoded.
cairo_surface_t* DecodePngFile(const char* path);

}  // namespace trellis::gfx
