// The faceplate: a warm brushed panel carrying the product name, the maker, every
// control's label, the knob and fader scales, the counter windows and units. All
// positions derive from where the editor places its controls.
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

namespace {

// Sign placed before negative slider scale values by paintSliderLegend; positive values on a
// bipolar scale get a plain "+" instead.
constexpr const char* kMinus = "\xe2\x88\x92";

// Box of a named control in editor points, from its placement and its bitmap's frame size; an
// unknown name yields the background's box, because placement falls back to the first table entry.
RectPt at(std::string_view control) { return placement(control).bounds(); }

// Deterministic brushed texture: fine horizontal streaks of varying brightness.
void paintPanel(cairo_t* cr)
{
    // Vertical gradient from kPanelTop at y 0 to kPanelBottom at the bottom edge, filled over the
    // whole plate before the streaks go on top.
    cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, kEditorHeightPt);
    cairo_pattern_add_color_stop_rgb(panel, 0, palette::kPanelTop.r, palette::kPanelTop.g, palette::kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(panel, 1, palette::kPanelBottom.r, palette::kPanelBottom.g,
                                     palette::kPanelBottom.b);
    cairo_rectangle(cr, 0, 0, kEditorWidthPt, kEditorHeightPt);
    cairo_set_source(cr, panel);
    cairo_fill(cr);
    cairo_pattern_destroy(panel);

    // Fixed starting seed, reset on each call, so the streaks come out identical on every run and
    // at every density.
    std::uint32_t seed = 0x5eed1234u;
    // Linear congruential step on 32-bit state; the top 24 bits divided by 2^24 give a value in
    // [0, 1).
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    cairo_set_line_width(cr, 0.5);
    // One row every half point on quarter-point centres (0.25, 0.75, ...), so 0.5-point strokes
    // tile the height without overlapping.
    for (double y = 0.25; y < kEditorHeightPt; y += 0.5) {
        // Rows start up to 80 points left of the plate so the streaks do not all begin at the left
        // edge.
        double x = -next() * 80.0;
        while (x < kEditorWidthPt) {
            // Streaks run 30 to 190 points with gaps of 0 to 40 points; alpha stays between 0.025
            // and 0.06, so the texture stays faint.
            const double length = 30.0 + next() * 160.0;
            const bool light = next() < 0.5;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + length, y);
            setColour(cr, light ? rgb(0xffffff) : rgb(0x5a5046), 0.025 + next() * 0.035);
            cairo_stroke(cr);
            x += length + next() * 40.0;
        }
    }
    // Bevel round the edge of the plate.
    cairo_set_line_width(cr, 1.0);
    // The half-point inset puts the 1-point stroke on the outermost pixel row and column at
    // density 1.
    cairo_rectangle(cr, 0.5, 0.5, kEditorWidthPt - 1.0, kEditorHeightPt - 1.0);
    setColour(cr, palette::kEngraveDark, 0.8);
    cairo_stroke(cr);
    // Light lines one point inside the top and left edges pair with the dark outline to read as a
    // plate lit from the upper left.
    cairo_move_to(cr, 1.0, 1.5);
    cairo_line_to(cr, kEditorWidthPt - 1.0, 1.5);
    cairo_move_to(cr, 1.5, 1.0);
    cairo_line_to(cr, 1.5, kEditorHeightPt - 1.0);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_stroke(cr);
}

// Groove: a dark stroke with a light stroke 0.8 points down and to the right, like a cut lit from
// the upper left.
void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, palette::kEngraveDark, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 0.8, y0 + 0.8);
    cairo_line_to(cr, x1 + 0.8, y1 + 0.8);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_stroke(cr);
}

// Eleven ticks round a knob's arc, the ends and the centre longer.
void paintKnobTicks(cairo_t* cr, double cx, double cy, double innerPt, double outerPt)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i <= 10; ++i) {
        // i 0 sits at 225 degrees (minimum), i 5 at 90 degrees (12 o'clock), i 10 at -45 degrees
        // (maximum); the sign flip suits cairo's downward y axis.
        const double degrees = kKnobArcStartDeg - kKnobArcSweepDeg * i / 10.0;
        const double a = -degrees * std::numbers::pi / 180.0;
        // Major ticks start one point nearer the centre and are thicker and darker than the minor
        // ones.
        const bool major = i == 0 || i == 5 || i == 10;
        const double inner = major ? innerPt - 1.0 : innerPt;
        cairo_set_line_width(cr, major ? 1.1 : 0.8);
        cairo_move_to(cr, cx + inner * std::cos(a), cy + inner * std::sin(a));
        cairo_line_to(cr, cx + outerPt * std::cos(a), cy + outerPt * std::sin(a));
        setColour(cr, palette::kInk, major ? 0.85 : 0.55);
        cairo_stroke(cr);
    }
}

// Point on a knob's arc at a normalised value, for end labels.
void arcPoint(double cx, double cy, double radius, double norm, double& x, double& y)
{
    // Same angle formula as paintKnobTicks, so norm 0 and 1 land on the end ticks' radial lines,
    // here at the label radius.
    const double a = -(kKnobArcStartDeg - kKnobArcSweepDeg * norm) * std::numbers::pi / 180.0;
    x = cx + radius * std::cos(a);
    y = cy + radius * std::sin(a);
}

// Recessed window behind a rolling counter.
void paintCounterWindow(cairo_t* cr, const RectPt& digits)
{
    // A light copy 0.8 points lower shows only as a lip below the dark window, which makes it look
    // recessed; the window reaches 2 points past the digits on every side.
    roundedRectPath(cr, digits.left - 2.0, digits.top - 2.0 + 0.8, digits.width() + 4.0, digits.height() + 4.0, 2.5);
    setColour(cr, palette::kEngraveLight);
    cairo_fill(cr);
    roundedRectPath(cr, digits.left - 2.0, digits.top - 2.0, digits.width() + 4.0, digits.height() + 4.0, 2.5);
    setColour(cr, palette::kGraphiteDark);
    cairo_fill(cr);
}

// Example: the Attack knob at (113, 19) with an 86-point cell centres at (156, 62), so the title
// baseline is y 26.5. The four-digit display at (199, 52) ends at x 255, y 72, so the unit sits
// right-aligned at x 256 on baseline 81.5.
void paintBigKnobLegend(cairo_t* cr, std::string_view knob, const char* title, std::string_view display,
                        const char* unit)
{
    const RectPt cell = at(knob);
    const double cx = cell.centreX();
    const double cy = cell.centreY();
    paintKnobTicks(cr, cx, cy, 29.5, 32.0);
    drawText(cr, type::label(), title, cx, cy - 35.5);
    const RectPt digits = at(display);
    paintCounterWindow(cr, digits);
    drawText(cr, type::unit(), unit, digits.right + 1.0, digits.bottom + 9.5, Align::Right);
}

// Example: Parallel centres at (366, 223); norm 0 lies at -225 degrees, radius 21, giving about
// (351.2, 237.8). Its label is centred at x 350.2 on baseline 243.8, one point outward and six
// points down.
void paintSmallKnobLegend(cairo_t* cr, std::string_view knob, const char* title, const char* minText,
                          const char* maxText)
{
    const RectPt cell = at(knob);
    const double cx = cell.centreX();
    const double cy = cell.centreY();
    paintKnobTicks(cr, cx, cy, 17.5, 19.5);
    drawText(cr, type::label(), title, cx, cy - 24.5);
    double x = 0;
    double y = 0;
    arcPoint(cx, cy, 21.0, 0.0, x, y);
    drawText(cr, type::scale(), minText, x - 1.0, y + 6.0);
    arcPoint(cx, cy, 21.0, 1.0, x, y);
    drawText(cr, type::scale(), maxText, x + 1.0, y + 6.0);
}

// Ticks map dB linearly between sliderTrack's cap centres, offset by the frame's left edge; on
// Threshold, -30 dB is halfway. stepDb must be positive and maxDb above minDb, or the loop and the
// division fail.
void paintSliderLegend(cairo_t* cr, std::string_view slider, const char* title, int minDb, int maxDb, int stepDb)
{
    const RectPt frame = at(slider);
    const SliderTrack track = sliderTrack();
    drawText(cr, type::label(), title, frame.left + 4.0, frame.top + 8.0, Align::Left);
    const double titleWidth = textWidth(cr, type::label(), title);
    drawText(cr, type::unit(), "dB", frame.left + 4.0 + titleWidth + 4.0, frame.top + 8.0, Align::Left);
    cairo_set_line_width(cr, 0.8);
    for (int db = minDb; db <= maxDb; db += stepDb) {
        const double norm = double(db - minDb) / double(maxDb - minDb);
        const double x = frame.left + track.startXPt + (track.endXPt - track.startXPt) * norm;
        cairo_move_to(cr, x, frame.top + 29.5);
        cairo_line_to(cr, x, frame.top + 32.0);
        setColour(cr, palette::kInk, 0.6);
        cairo_stroke(cr);
        // Bipolar scales sign their positive side; negatives take a true minus.
        char text[16];
        // With minDb below zero, Compensation prints -20, -10, 0, +10, +20; Threshold never signs
        // its 0. std::abs supplies the digits after the chosen sign.
        std::snprintf(text, sizeof text, "%s%d", db < 0 ? kMinus : db > 0 && minDb < 0 ? "+" : "", std::abs(db));
        drawText(cr, type::scale(), text, x, frame.top + 39.0);
    }
}

// Title centred over the button, baseline 4.5 points above its top edge.
void paintButtonLegend(cairo_t* cr, std::string_view button, const char* title)
{
    const RectPt frame = at(button);
    drawText(cr, type::label(), title, frame.centreX(), frame.top - 4.5);
}

void paintBrand(cairo_t* cr)
{
    TextStyle name{Font::Bold, 22.0, palette::kInk, 0.07, 1.0};
    drawText(cr, name, "VANTOR", 16.0, 40.0, Align::Left);
    // Short accent bar under the product name, above the maker's line.
    cairo_rectangle(cr, 16.5, 46.5, 22.0, 2.2);
    setColour(cr, palette::kAccent);
    cairo_fill(cr);
    TextStyle maker{Font::Medium, 6.4, palette::kInkSoft, 0.2, 1.0};
    drawText(cr, maker, "QUILLMERE AUDIO", 16.0, 60.0, Align::Left);

    // Emblem: the transfer curve of a compressor, unity below the knee and
    // flattened above it.
    constexpr double left = 22.0;
    constexpr double top = 92.0;
    constexpr double size = 60.0;
    // Same recessed-plate trick as the counter windows: a light copy 0.8 points lower under the
    // graphite square.
    roundedRectPath(cr, left, top + 0.8, size, size, 4.0);
    setColour(cr, palette::kEngraveLight);
    cairo_fill(cr);
    roundedRectPath(cr, left, top, size, size, 4.0);
    setColour(cr, palette::kGraphite);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.4);
    // Grid lines at each quarter of the plate, kept 3 points clear of its edges.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, left + size * i / 4, top + 3);
        cairo_line_to(cr, left + size * i / 4, top + size - 3);
        cairo_move_to(cr, left + 3, top + size * i / 4);
        cairo_line_to(cr, left + size - 3, top + size * i / 4);
    }
    setColour(cr, palette::kWindowText, 0.25);
    cairo_stroke(cr);
    // The curve lives in a 46-point square inset 7 points; (x0, y0) is its bottom-left, so output
    // rises as y falls.
    const double inset = 7.0;
    const double x0 = left + inset;
    const double y0 = top + size - inset;
    const double span = size - 2 * inset;
    const double knee = 0.55;
    // Dashed unity diagonal first; the dash is cleared again before the solid curve.
    double dashes[] = {1.5, 1.5};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 0.7);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x0 + span, y0 - span);
    setColour(cr, palette::kWindowText, 0.55);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    // Unity up to 0.47 of the span, a Bézier bend around the 0.55 knee, then a shallow line ending
    // at 0.66 of the span at full input.
    cairo_line_to(cr, x0 + span * (knee - 0.08), y0 - span * (knee - 0.08));
    cairo_curve_to(cr, x0 + span * knee, y0 - span * knee, x0 + span * (knee + 0.04), y0 - span * (knee + 0.02),
                   x0 + span * (knee + 0.12), y0 - span * (knee + 0.04));
    cairo_line_to(cr, x0 + span, y0 - span * (knee + 0.11));
    setColour(cr, palette::kAccent);
    cairo_stroke(cr);
    TextStyle caption{Font::Medium, 5.6, palette::kInkSoft, 0.22, 1.0};
    drawText(cr, caption, "PEAK COMPRESSOR", left + size / 2, top + size + 11.0);
}

void paintMeterLegend(cairo_t* cr)
{
    // The lever at (596, 77) is 24 by 44, so OUTPUT sits on baseline 88.5 and GAIN RED. on 114,
    // both starting at x 624.
    const RectPt lever = at("Meter");
    drawText(cr, type::label(), "METER", lever.left, lever.top - 5.5, Align::Left);
    drawText(cr, type::unit(), "OUTPUT", lever.right + 4.0, lever.top + 11.5, Align::Left);
    drawText(cr, type::unit(), "GAIN RED.", lever.right + 4.0, lever.bottom - 7.0, Align::Left);
}

void paintGripTexture(cairo_t* cr)
{
    // Three grooves at 5, 9 and 13 points from the point (697, 246), all inside kCornerGripArea.
    for (int i = 0; i < 3; ++i) {
        const double d = 5.0 + i * 4.0;
        engravedLine(cr, kEditorWidthPt - 3.0 - d, kEditorHeightPt - 3.0, kEditorWidthPt - 3.0,
                     kEditorHeightPt - 3.0 - d);
    }
}

} // namespace

void paintBackground(cairo_t* cr)
{
    // The panel fills the whole plate, so it must come first; every later call draws over it.
    paintPanel(cr);
    // Divider between the brand column and the Attack and Impetus knobs, whose cells start at x
    // 113.
    engravedLine(cr, 104.5, 12.0, 104.5, kEditorHeightPt - 12.0);
    engravedLine(cr, 340.0, 22.0, 340.0, kEditorHeightPt - 12.0); // starts below the HPF title

    paintBrand(cr);
    paintButtonLegend(cr, "HiRes", "HIRES");
    TextStyle note{Font::Medium, 5.6, palette::kInkSoft, 0.22, 1.0};
    // Note centred under the HiRes button: its bottom is y 233, so the baseline is 242.
    drawText(cr, note, "4\xc3\x97 OVERSAMPLING", at("HiRes").centreX(), at("HiRes").bottom + 9.0);

    paintBigKnobLegend(cr, "Attack", "ATTACK", "Attack display", "\xc2\xb5s");
    paintBigKnobLegend(cr, "Release", "RELEASE", "Release display", "ms");
    paintBigKnobLegend(cr, "Impetus", "IMPETUS", "Impetus display", "%");

    paintSmallKnobLegend(cr, "Detector HPF", "DETECTOR HPF", "OFF", "200 Hz");
    paintSmallKnobLegend(cr, "Parallel", "PARALLEL", "0", "100 %");

    const RectPt ratio = at("Ratio");
    // Centred on the selector's knob, not on the bitmap: 363 + 52 gives x 415.
    drawText(cr, type::label(), "RATIO", ratio.left + kRatioKnobCentreXPt, ratio.top - 4.5);

    // Threshold gets seven ticks from -60 to 0 dB; Compensation gets five from -20 to +20.
    paintSliderLegend(cr, "Threshold", "THRESHOLD", -60, 0, 10);
    paintSliderLegend(cr, "Compensation", "COMPENSATION", -20, 20, 10);

    paintMeterLegend(cr);
    paintButtonLegend(cr, "Sidechain", "SIDECHAIN");
    paintButtonLegend(cr, "Auto Makeup", "AUTO MAKEUP");
    paintGripTexture(cr);
}

} // namespace quillmere::art
