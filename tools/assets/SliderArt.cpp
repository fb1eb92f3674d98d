// Horizontal faders for Threshold and Compensation: a recessed groove, an orange
// fill showing the active span, and a graphite cap with a cream index line.
#include <algorithm>
#include <cmath>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

namespace {
constexpr double kCapWidthPt = 12.0;
constexpr double kCapHeightPt = 18.0;
constexpr double kGrooveLeftPt = 4.0;
constexpr double kGrooveRightPt = 172.0;
constexpr double kGrooveHeightPt = 4.0;
} // namespace

SliderTrack sliderTrack() { return {8.0, 168.0, 19.0}; }

void paintSlider(cairo_t* cr, SliderKind kind, double norm)
{
    const SliderTrack track = sliderTrack();
    const double capX = track.startXPt + (track.endXPt - track.startXPt) * norm;
    const double grooveTop = track.grooveYPt - kGrooveHeightPt / 2;

    // Groove: dark slot with a light lower lip, as if cut into the faceplate.
    roundedRectPath(cr, kGrooveLeftPt, grooveTop + 0.6, kGrooveRightPt - kGrooveLeftPt, kGrooveHeightPt, 2.0);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, kGrooveLeftPt, grooveTop, kGrooveRightPt - kGrooveLeftPt, kGrooveHeightPt, 2.0);
    setColour(cr, palette::kWindow);
    cairo_fill(cr);

    // Active span: Threshold lights what lies above the threshold (cap to 0 dB),
    // Compensation lights the gain change away from 0 dB.
    const double anchorX = kind == SliderKind::Threshold ? track.endXPt : (track.startXPt + track.endXPt) / 2;
    const double fillLeft = std::min(anchorX, capX);
    const double fillRight = std::max(anchorX, capX);
    if (fillRight - fillLeft > 0.01) {
        cairo_rectangle(cr, fillLeft, grooveTop + 1.0, fillRight - fillLeft, kGrooveHeightPt - 2.0);
        setColour(cr, palette::kAccent);
        cairo_fill(cr);
    }

    // Cap shadow, body and index line.
    const double capLeft = capX - kCapWidthPt / 2;
    const double capTop = track.grooveYPt - kCapHeightPt / 2;
    drawRaisedCap(cr, {capLeft, capTop, capLeft + kCapWidthPt, capTop + kCapHeightPt}, 2.0,
                  {{0.36, 0.34, 0.33}, {0.22, 0.21, 0.2}, {0.13, 0.12, 0.115}});
    // Grip ridges either side of the index line.
    cairo_set_line_width(cr, 0.5);
    for (double offset : {-3.5, 3.5}) {
        cairo_move_to(cr, capX + offset, capTop + 3.5);
        cairo_line_to(cr, capX + offset, capTop + kCapHeightPt - 3.5);
    }
    setColour(cr, palette::kGraphiteDark, 0.9);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, capX, capTop + 2.5);
    cairo_line_to(cr, capX, capTop + kCapHeightPt - 2.5);
    setColour(cr, palette::kCream);
    cairo_stroke(cr);
}

} // namespace quillmere::art
