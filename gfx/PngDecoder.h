// Decodes a PNG file into a cairo image surface, as cairo's own loader does,
// pixel for pixel, but into memory that the kernel may back with huge pages:
// the editor's largest bitmaps (the knob grid is 17 MB at 2x) otherwise cost as
// much in page faults as in decoding on a virtual machine. One difference:
// a stream whose zlib Adler-32 is wrong while every chunk's CRC holds is read
// here and refused by cairo (see the decoder).
#pragma once

#include <cairo.h>

namespace trellis::gfx {

// A surface in an error state when the file cannot be read or decoded.
cairo_surface_t* DecodePngFile(const char* path);

// Whether every chunk of the PNG file ends within the file. libpng reserves a
// chunk's declared length before reading it, so a damaged length (gigabytes in
// a file of a few hundred bytes) must be caught first; DecodePngFile refuses
// such files. True for what is no PNG at all: that is libpng's to refuse.
bool PngChunksFitFile(const char* path);

}  // namespace trellis::gfx
