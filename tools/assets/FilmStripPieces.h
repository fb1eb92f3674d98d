// Splits a vertical film strip into its pieces (see gfx/FilmStripLayout.h): the
// first and the last frame, and the columns of each frame that are neither.
#pragma once

#include <cairo.h>

#include <optional>

#include "gfx/FilmStripLayout.h"

namespace quillmere::art {

struct FilmStripPieces {
    cairo_surface_t* pieces = nullptr; // owned by the caller
    trellis::gfx::FilmStripLayout layout;
};

// Nothing when the pieces would not be less than half the strip: frames that
// differ everywhere (a turning knob) are better stored whole.
std::optional<FilmStripPieces> splitFilmStrip(cairo_surface_t* strip, int frames);

} // namespace quillmere::art
