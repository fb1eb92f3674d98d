// The rolling counter's digit wheel: cream digits on a dark drum, ten frames per
// digit, so that each digit can slide up into the next one like a tape counter.
#include <string>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

void paintDigitFrame(cairo_t* cr, int frameIndex)
{
    const BitmapSpec& digits = bitmapSpec(Bitmap::Digits);
    const double width = digits.frameWidthPt;
    const double height = digits.frameHeightPt;
    const int digit = frameIndex / 10;
    const double rolledPt = (frameIndex % 10) / 10.0 * height;

    cairo_rectangle(cr, 0, 0, width, height);
    setColour(cr, palette::kWindow);
    cairo_fill(cr);

    TextStyle style{Font::Medium, 14.0, palette::kCream, 0.0, 1.0};
    constexpr double kBaselinePt = 15.0;
    drawText(cr, style, std::to_string(digit), width / 2, kBaselinePt - rolledPt);
    drawText(cr, style, std::to_string((digit + 1) % 10), width / 2, kBaselinePt - rolledPt + height);

    // Drum shading: darker towards the top and bottom edges.
    cairo_pattern_t* drum = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(drum, 0.0, 0, 0, 0, 0.75);
    cairo_pattern_add_color_stop_rgba(drum, 0.28, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(drum, 0.72, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(drum, 1.0, 0, 0, 0, 0.75);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, drum);
    cairo_fill(cr);
    cairo_pattern_destroy(drum);
    // Thin gaps between neighbouring wheels.
    cairo_rectangle(cr, 0, 0, 0.6, height);
    cairo_rectangle(cr, width - 0.6, 0, 0.6, height);
    setColour(cr, rgb(0x000000), 0.9);
    cairo_fill(cr);
}

} // namespace quillmere::art
