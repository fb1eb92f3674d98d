// The editor's artwork geometry in points: every bitmap's file name, frame size,
// frame count and frame arrangement, where the editor places each control, and
// where the ratio selector prints its five labels. The generator draws from this
// table and the artwork tests check it, so a frame that grows into a neighbour or
// a label that leaves its click area is caught before anyone opens the editor.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillmere::art {

inline constexpr int kEditorWidthPt = 700;
inline constexpr int kEditorHeightPt = 249;

// Densities written for each bitmap: name.png, name@2x.png, name@3x.png.
inline constexpr std::array<int, 3> kDensities{1, 2, 3};

// Half-open rectangle [left, right) x [top, bottom) in points.
struct RectPt {
    double left;
    double top;
    double right;
    double bottom;

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }
    constexpr double centreX() const { return (left + right) / 2; }
    constexpr double centreY() const { return (top + bottom) / 2; }
    constexpr bool contains(const RectPt& inner) const
    {
        return inner.left >= left && inner.right <= right && inner.top >= top && inner.bottom <= bottom;
    }
    constexpr bool overlaps(const RectPt& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

struct BitmapSpec {
    std::string_view fileName;
    int frameWidthPt;
    int frameHeightPt;
    int frameCount;
    // 0: frames stacked vertically. Otherwise the frames fill a grid row by row
    // with this many columns (and as many rows as columns, so W / columns and
    // H / columns both give one cell).
    int gridColumns;

    constexpr int gridRows() const { return gridColumns == 0 ? frameCount : (frameCount + gridColumns - 1) / gridColumns; }
    constexpr int imageWidthPt() const { return gridColumns == 0 ? frameWidthPt : frameWidthPt * gridColumns; }
    constexpr int imageHeightPt() const { return frameHeightPt * gridRows(); }
    // Top-left corner of frame `index` (0-based) in points.
    constexpr int frameLeftPt(int index) const { return gridColumns == 0 ? 0 : (index % gridColumns) * frameWidthPt; }
    constexpr int frameTopPt(int index) const
    {
        return gridColumns == 0 ? index * frameHeightPt : (index / gridColumns) * frameHeightPt;
    }
};

enum class Bitmap { Background, Knob, SmallKnob, Button, MeterSource, Ratio, TopSlide, BotSlide, TopMeter, BotMeter, Digits, Count };

inline constexpr std::array<BitmapSpec, static_cast<int>(Bitmap::Count)> kBitmaps{{
    {"vantor_bg2.png", kEditorWidthPt, kEditorHeightPt, 1, 0},
    {"knob.png", 86, 86, 136, 12},
    {"smallknob.png", 44, 44, 136, 0},
    {"button.png", 44, 24, 2, 0},
    {"outgr.png", 24, 44, 2, 0},
    {"ratiostack.png", 97, 113, 5, 0},
    {"top_slide.png", 176, 30, 100, 0},
    {"bot_slide.png", 176, 30, 100, 0},
    {"topVU.png", 130, 56, 121, 0},
    {"botVU.png", 130, 56, 121, 0},
    {"numberstack.png", 14, 20, 100, 0},
}};

constexpr const BitmapSpec& bitmapSpec(Bitmap bitmap) { return kBitmaps[static_cast<int>(bitmap)]; }

// File name of a bitmap at a pixel density: "knob.png" at 2 is "knob@2x.png".
inline std::string densityFileName(std::string_view fileName, int density)
{
    if (density == 1)
        return std::string(fileName);
    const auto dot = fileName.rfind('.');
    const std::string base(fileName.substr(0, dot));
    const std::string extension(dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot));
    return base + "@" + std::to_string(density) + "x" + extension;
}

// One placed control. Number displays span digitCount frames side by side.
struct Placement {
    std::string_view name;
    Bitmap bitmap;
    int xPt;
    int yPt;
    int digitCount; // 0 unless a number display
    // Default value (normalised) shown by the preview.
    double defaultNorm;

    constexpr RectPt bounds() const
    {
        const BitmapSpec& s = bitmapSpec(bitmap);
        const int width = digitCount > 0 ? kDigitWidthPt * digitCount : s.frameWidthPt;
        return {double(xPt), double(yPt), double(xPt + width), double(yPt + s.frameHeightPt)};
    }

    static constexpr int kDigitWidthPt = 14;
};

// Control positions fixed by the editor layout, in attach order.
inline constexpr std::array<Placement, 18> kPlacements{{
    {"Background", Bitmap::Background, 0, 0, 0, 0.0},
    {"Ratio", Bitmap::Ratio, 363, 65, 0, 0.0},
    {"Meter", Bitmap::MeterSource, 596, 77, 0, 0.0},
    {"HiRes", Bitmap::Button, 26, 209, 0, 0.0},
    {"Sidechain", Bitmap::Button, 613, 28, 0, 0.0},
    {"Auto Makeup", Bitmap::Button, 613, 205, 0, 0.0},
    {"Attack", Bitmap::Knob, 113, 19, 0, (20.0 - 5.0) / (2000.0 - 5.0)},
    {"Release", Bitmap::Knob, 250, 82, 0, (250.0 - 1.0) / (1000.0 - 1.0)},
    {"Impetus", Bitmap::Knob, 113, 146, 0, 0.0},
    {"Threshold", Bitmap::TopSlide, 422, 5, 0, 1.0},
    {"Compensation", Bitmap::BotSlide, 424, 197, 0, 0.5},
    {"Parallel", Bitmap::SmallKnob, 344, 201, 0, 0.0},
    {"Detector HPF", Bitmap::SmallKnob, 344, 17, 0, 0.0},
    {"Upper meter", Bitmap::TopMeter, 460, 50, 0, 0.0},
    {"Lower meter", Bitmap::BotMeter, 460, 135, 0, 0.0},
    {"Attack display", Bitmap::Digits, 199, 52, 4, 0.0},
    {"Release display", Bitmap::Digits, 204, 116, 4, 0.0},
    {"Impetus display", Bitmap::Digits, 199, 179, 3, 0.0},
}};

constexpr const Placement& placement(std::string_view name)
{
    for (const Placement& p : kPlacements)
        if (p.name == name)
            return p;
    return kPlacements[0];
}

// Areas without a bitmap that the artwork must leave free: the version text
// (left-aligned at x 199, centred on y 11.5, Roboto 12) and the resize grip.
inline constexpr RectPt kVersionTextArea{199, 4, 232, 19};
inline constexpr RectPt kCornerGripArea{661, 210, 699, 248};

// Where the ratio selector prints each ratio's label, relative to the selector's
// top-left corner. Each box lies inside the click area that selects that ratio,
// so the label the user sees is the label the user can click.
struct RatioLabel {
    std::string_view text;
    RectPt boxPt;
};

inline constexpr std::array<RatioLabel, 5> kRatioLabels{{
    {"4:1", {18.5, 4.5, 30.5, 16.5}},
    {"8:1", {3.5, 33.5, 15.5, 45.5}},
    {"12:1", {3.5, 69.5, 15.5, 81.5}},
    {"20:1", {18.5, 100.5, 30.5, 112.5}},
    {"All In", {44.0, 90.0, 76.0, 100.0}},
}};

// The selector's knob, relative to its top-left corner.
inline constexpr double kRatioKnobCentreXPt = 52.0;
inline constexpr double kRatioKnobCentreYPt = 58.0;

} // namespace quillmere::art
