// Level meters: a dark window with a segmented amber bar (orange above 0 dB) and
// printed dB scales. The upper meter reads the input on the -50..+10 dB map; the
// lower one carries both of its maps, the output scale above the bar and the
// gain-reduction scale (-15..0 dB) below it.
#include <algorithm>
#include <array>
#include <string_view>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

namespace {

constexpr double kWidthPt = 130.0;
constexpr double kHeightPt = 56.0;
constexpr double kBarLeftPt = 24.0;
constexpr double kBarRightPt = 122.0;
constexpr double kBarTopPt = 17.0;
constexpr double kBarBottomPt = 31.0;
constexpr int kSegments = 35;

struct ScaleMark {
    std::string_view text;
    double position; // where the meter map puts this level
};

// The meter maps: -50..+10 dB with the positions the editor uses, and the
// linear -15..0 dB gain-reduction map.
constexpr std::array<ScaleMark, 7> kLevelScale{{{"-50", 0.0},
                                                {"-40", 0.17},
                                                {"-30", 0.33},
                                                {"-20", 0.5},
                                                {"-10", 0.67},
                                                {"0", 0.83},
                                                {"+10", 1.0}}};
constexpr std::array<ScaleMark, 6> kReductionScale{
    {{"-15", 0.0}, {"-12", 0.2}, {"-9", 0.4}, {"-6", 0.6}, {"-3", 0.8}, {"0", 1.0}}};
constexpr double kZeroDbPosition = 0.83;

double barX(double position) { return kBarLeftPt + (kBarRightPt - kBarLeftPt) * position; }

std::string displayMinus(std::string_view text)
{
    // A typographic minus reads better than a hyphen on a scale.
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\xe2\x88\x92") : std::string(1, c);
    return out;
}

template <std::size_t N>
void paintScale(cairo_t* cr, const std::array<ScaleMark, N>& marks, double tickTop, double tickBottom, double baseline)
{
    cairo_set_line_width(cr, 0.6);
    for (const ScaleMark& mark : marks) {
        cairo_move_to(cr, barX(mark.position), tickTop);
        cairo_line_to(cr, barX(mark.position), tickBottom);
    }
    setColour(cr, palette::kWindowText, 0.7);
    cairo_stroke(cr);
    for (const ScaleMark& mark : marks)
        drawText(cr, type::windowScale(), displayMinus(mark.text), barX(mark.position), baseline);
}

void paintTag(cairo_t* cr, std::string_view text, double baseline)
{
    TextStyle tag{Font::CondensedBold, 5.5, palette::kWindowText, 0.05, 0.8};
    drawText(cr, tag, text, 3.0, baseline, Align::Left);
}

} // namespace

void paintMeter(cairo_t* cr, MeterKind kind, double position)
{
    // Window with a darker inner edge.
    roundedRectPath(cr, 0.5, 1.0, kWidthPt - 1.0, kHeightPt - 1.0, 4.0);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, 0.5, 0.5, kWidthPt - 1.0, kHeightPt - 1.5, 4.0);
    setColour(cr, palette::kWindow);
    cairo_fill(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, kHeightPt);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.06);
    cairo_pattern_add_color_stop_rgba(sheen, 0.5, 1, 1, 1, 0.0);
    roundedRectPath(cr, 1.0, 1.0, kWidthPt - 2.0, kHeightPt - 2.5, 3.5);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);

    // Segments: each one lights in proportion to how much of it the level
    // covers, so every one of the frames differs from its neighbours.
    const double pitch = (kBarRightPt - kBarLeftPt) / kSegments;
    const double levelX = barX(std::clamp(position, 0.0, 1.0));
    for (int i = 0; i < kSegments; ++i) {
        const double left = kBarLeftPt + i * pitch;
        const double width = pitch - 0.9;
        roundedRectPath(cr, left, kBarTopPt, width, kBarBottomPt - kBarTopPt, 0.6);
        setColour(cr, palette::kUnlit);
        cairo_fill(cr);
        // Measured over the pitch, not the segment, so that a level inside a gap
        // still brightens the segment below it and no two frames look alike.
        const double lit = std::clamp((levelX - left) / pitch, 0.0, 1.0);
        if (lit > 0.0) {
            const bool overZero = (left + width / 2 - kBarLeftPt) / (kBarRightPt - kBarLeftPt) > kZeroDbPosition;
            roundedRectPath(cr, left, kBarTopPt, width, kBarBottomPt - kBarTopPt, 0.6);
            setColour(cr, overZero ? palette::kAccent : palette::kAmber, lit);
            cairo_fill(cr);
            // Highlight in the upper third of a lit segment.
            cairo_rectangle(cr, left, kBarTopPt, width, (kBarBottomPt - kBarTopPt) / 3);
            setColour(cr, rgb(0xffffff), 0.18 * lit);
            cairo_fill(cr);
        }
    }

    paintScale(cr, kLevelScale, 12.0, 15.0, 10.0);
    if (kind == MeterKind::Input) {
        paintTag(cr, "IN", 26.0);
        TextStyle caption{Font::Medium, 5.5, palette::kWindowText, 0.25, 0.85};
        drawText(cr, caption, "INPUT LEVEL  dB", (kBarLeftPt + kBarRightPt) / 2, 45.0);
    } else {
        paintTag(cr, "OUT", 10.0);
        paintTag(cr, "GR", 45.5);
        paintScale(cr, kReductionScale, 33.0, 36.0, 45.5);
    }
}

} // namespace quillmere::art
