// The ratio selector: a graphite rotary switch whose pointer and lit index mark
// turn towards the chosen ratio, whose label lights orange. Each label sits in
// the area that selects it when clicked.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

namespace {

constexpr double kSkirtRadiusPt = 20.0;
constexpr double kCapRadiusPt = 15.0;

double angleTo(const RectPt& box)
{
    return std::atan2(box.centreY() - kRatioKnobCentreYPt, box.centreX() - kRatioKnobCentreXPt);
}

// The ratio labels must fit 12-point squares, so their size is the largest that
// fits the widest of them.
double ratioLabelSizePt(cairo_t* cr)
{
    double size = 9.0;
    for (; size > 4.0; size -= 0.25) {
        selectFont(cr, Font::CondensedBold, size);
        bool fits = true;
        for (int i = 0; i < 4; ++i) {
            const std::string text(kRatioLabels[i].text);
            cairo_text_extents_t ink;
            cairo_text_extents(cr, text.c_str(), &ink);
            fits = fits && ink.width <= kRatioLabels[i].boxPt.width() && ink.height <= kRatioLabels[i].boxPt.height();
        }
        if (fits)
            break;
    }
    return size;
}

void requireInside(const RectPt& ink, const RectPt& box, std::string_view text)
{
    if (!box.contains(ink)) {
        std::fprintf(stderr, "vantor-make-assets: ratio label \"%.*s\" leaves its click area\n", int(text.size()),
                     text.data());
        std::exit(1);
    }
}

} // namespace

void paintRatio(cairo_t* cr, int selectedIndex)
{
    const double cx = kRatioKnobCentreXPt;
    const double cy = kRatioKnobCentreYPt;

    // Index lines from the knob out to each label, like a printed selector dial.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < int(kRatioLabels.size()); ++i) {
        const RectPt& box = kRatioLabels[i].boxPt;
        const double a = angleTo(box);
        const double reach = std::hypot(box.centreX() - cx, box.centreY() - cy) - 8.5;
        const bool selected = i == selectedIndex;
        cairo_set_line_width(cr, selected ? 1.6 : 0.8);
        cairo_move_to(cr, cx + (kSkirtRadiusPt + 3.0) * std::cos(a), cy + (kSkirtRadiusPt + 3.0) * std::sin(a));
        cairo_line_to(cr, cx + reach * std::cos(a), cy + reach * std::sin(a));
        setColour(cr, selected ? palette::kAccent : palette::kInk, selected ? 1.0 : 0.45);
        cairo_stroke(cr);
    }

    // Labels.
    const double ratioSize = ratioLabelSizePt(cr);
    for (int i = 0; i < int(kRatioLabels.size()); ++i) {
        const RatioLabel& label = kRatioLabels[i];
        const bool selected = i == selectedIndex;
        TextStyle style{i < 4 ? Font::CondensedBold : Font::Bold, i < 4 ? ratioSize : 8.0,
                        selected ? palette::kAccent : palette::kInk, 0.0, 1.0};
        requireInside(drawTextCentredInk(cr, style, label.text, label.boxPt), label.boxPt, label.text);
    }

    // Shadow, skirt, cap and pointer.
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, cx, cy + 1.5, kSkirtRadiusPt + 0.6 * (i + 1), 0, 2 * std::numbers::pi);
        setColour(cr, palette::kGraphiteDark, 0.07);
        cairo_fill(cr);
    }
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0, cy - kSkirtRadiusPt, 0, cy + kSkirtRadiusPt);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.30, 0.285, 0.275);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.09, 0.085, 0.08);
    cairo_arc(cr, cx, cy, kSkirtRadiusPt, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);

    const double a = angleTo(kRatioLabels[selectedIndex].boxPt);
    // A chicken-head style bar across the cap, its pointed end towards the ratio.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    cairo_pattern_t* bar = cairo_pattern_create_linear(0, -6, 0, 6);
    cairo_pattern_add_color_stop_rgb(bar, 0, 0.40, 0.38, 0.365);
    cairo_pattern_add_color_stop_rgb(bar, 1, 0.17, 0.16, 0.155);
    cairo_move_to(cr, kSkirtRadiusPt - 1.0, 0);
    cairo_line_to(cr, 2.0, -6.0);
    cairo_line_to(cr, -kCapRadiusPt + 1.0, -5.0);
    cairo_arc_negative(cr, -kCapRadiusPt + 1.0, 0, 5.0, -std::numbers::pi / 2, std::numbers::pi / 2);
    cairo_line_to(cr, 2.0, 6.0);
    cairo_close_path(cr);
    cairo_set_source(cr, bar);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bar);
    cairo_set_line_width(cr, 0.7);
    setColour(cr, palette::kGraphiteDark);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, 4.0, 0);
    cairo_line_to(cr, kSkirtRadiusPt - 3.0, 0);
    setColour(cr, palette::kCream);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace quillmere::art
