// Rotary knobs: a graphite knob with a cream pointer and an orange value ring
// that grows with the pointer from the minimum to the current value.
#include <cmath>
#include <numbers>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

namespace {

struct KnobLook {
    double centrePt;
    double ringRadiusPt;
    double ringWidthPt;
    double skirtRadiusPt;
    double capRadiusPt;
    double pointerInnerPt;
    double pointerOuterPt;
    double pointerWidthPt;
    double shadowPt;
};

// Angle in cairo's screen convention (y down, growing clockwise) for a
// normalised value; it grows with the value, so arcs from the minimum are simple.
double pointerAngleRad(double norm)
{
    const double degrees = kKnobArcStartDeg - kKnobArcSweepDeg * norm;
    return -degrees * std::numbers::pi / 180.0;
}

void paintValueRing(cairo_t* cr, const KnobLook& look, double norm)
{
    const double c = look.centrePt;
    const double start = pointerAngleRad(0.0);
    const double end = pointerAngleRad(1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, look.ringWidthPt);
    // Unlit track over the whole arc: cairo's arcs run clockwise on screen.
    setColour(cr, palette::kGraphite, 0.28);
    cairo_arc(cr, c, c, look.ringRadiusPt, start, end);
    cairo_stroke(cr);
    if (norm > 0.0) {
        setColour(cr, palette::kAccent);
        cairo_arc(cr, c, c, look.ringRadiusPt, start, pointerAngleRad(norm));
        cairo_stroke(cr);
    }
}

void paintKnobBody(cairo_t* cr, const KnobLook& look, double norm)
{
    const double c = look.centrePt;
    // Soft shadow cast downwards on the faceplate.
    for (int i = 0; i < 6; ++i) {
        const double grow = look.shadowPt * (i + 1) / 6.0;
        cairo_arc(cr, c, c + look.shadowPt * 0.45, look.skirtRadiusPt + grow, 0, 2 * std::numbers::pi);
        setColour(cr, palette::kGraphiteDark, 0.07);
        cairo_fill(cr);
    }
    // Skirt: darker ring with a lit upper edge.
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0, c - look.skirtRadiusPt, 0, c + look.skirtRadiusPt);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.30, 0.285, 0.275);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.09, 0.085, 0.08);
    cairo_arc(cr, c, c, look.skirtRadiusPt, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // Fine knurling on the skirt: short radial grooves that turn with the knob.
    const double angle = pointerAngleRad(norm);
    cairo_set_line_width(cr, look.skirtRadiusPt * 0.035);
    for (int i = 0; i < 48; ++i) {
        const double a = angle + i * 2 * std::numbers::pi / 48;
        const double r0 = look.capRadiusPt + (look.skirtRadiusPt - look.capRadiusPt) * 0.35;
        const double r1 = look.skirtRadiusPt - look.skirtRadiusPt * 0.04;
        cairo_move_to(cr, c + r0 * std::cos(a), c + r0 * std::sin(a));
        cairo_line_to(cr, c + r1 * std::cos(a), c + r1 * std::sin(a));
    }
    setColour(cr, palette::kGraphiteDark, 0.55);
    cairo_stroke(cr);
    // Cap: a slightly domed face, lighter at the top.
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, c - look.capRadiusPt, 0, c + look.capRadiusPt);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.36, 0.34, 0.33);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.16, 0.15, 0.145);
    cairo_arc(cr, c, c, look.capRadiusPt, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, cap);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, look.capRadiusPt * 0.06);
    setColour(cr, palette::kGraphiteDark, 0.8);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, look.capRadiusPt * 0.94, -std::numbers::pi * 0.85, -std::numbers::pi * 0.15);
    cairo_set_line_width(cr, look.capRadiusPt * 0.05);
    setColour(cr, palette::kCream, 0.22);
    cairo_stroke(cr);
    // Pointer: a cream line from near the centre to the skirt.
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, look.pointerWidthPt);
    cairo_move_to(cr, c + dx * look.pointerInnerPt, c + dy * look.pointerInnerPt);
    cairo_line_to(cr, c + dx * look.pointerOuterPt, c + dy * look.pointerOuterPt);
    setColour(cr, palette::kCream);
    cairo_stroke(cr);
}

void paintRotary(cairo_t* cr, const KnobLook& look, double norm)
{
    paintValueRing(cr, look, norm);
    paintKnobBody(cr, look, norm);
}

} // namespace

void paintKnob(cairo_t* cr, double norm)
{
    // Centred in the 86-point cell; nothing is drawn further than 30 points from
    // the centre, which keeps the Release counter to the knob's left uncovered.
    paintRotary(cr, {43.0, 26.5, 2.6, 22.0, 16.5, 6.0, 20.5, 2.6, 3.5}, norm);
}

void paintSmallKnob(cairo_t* cr, double norm)
{
    paintRotary(cr, {22.0, 15.0, 2.0, 12.0, 9.0, 3.0, 11.0, 1.9, 2.0}, norm);
}

} // namespace quillmere::art
