// Checks the generated editor artwork in the build's resource folder: the pixel
// sizes the editor's frame arithmetic depends on, that no control's picture
// reaches into another's, that each ratio label sits in the area that selects
// it, and that the film strips really animate (knob pointers turn the right way).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tools/assets/ArtworkGeometry.h"

namespace {

using namespace quillmere::art;

// Every test reads the generated artwork through this path, so it always checks the files in the
// build's resource folder that the editor loads.
std::string resourcePath(const std::string& name) { return std::string(VANTOR_RESOURCES_DIR) + "/" + name; }

// Owns one cairo image surface read from a PNG. Copying is deleted so that exactly one destructor
// releases the surface. A failed load gives an error surface rather than null, so ok() must be
// checked before any pixel is read.
class Png {
public:
    explicit Png(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // Premultiplied ARGB, as cairo stores it.
    std::uint32_t pixel(int x, int y) const
    {
        // Rows are found through the stride, which may be wider than width × 4 bytes. Nothing is
        // bounds-checked, so callers must keep x and y inside the image.
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    // The top byte of the premultiplied ARGB word. Zero means a fully transparent pixel, and every
    // transparency test below relies on it.
    int alpha(int x, int y) const { return int(pixel(x, y) >> 24); }

private:
    cairo_surface_t* surface_;
};

// Builds the file name from the same spec table the editor uses, so a changed name or density
// suffix shows up here as a failed load.
Png load(Bitmap bitmap, int density) { return Png(resourcePath(densityFileName(bitmapSpec(bitmap).fileName, density))); }

// Compares frame a with frame b at matching offsets. Frame origins are in points and are scaled by
// density. Returns true at the first differing pixel, and false only if the two frames are
// identical.
bool framesDiffer(const Png& png, const BitmapSpec& s, int density, int a, int b)
{
    for (int y = 0; y < s.frameHeightPt * density; ++y)
        for (int x = 0; x < s.frameWidthPt * density; ++x)
            if (png.pixel(s.frameLeftPt(a) * density + x, s.frameTopPt(a) * density + y)
                != png.pixel(s.frameLeftPt(b) * density + x, s.frameTopPt(b) * density + y))
                return true;
    return false;
}

// The editor layout's bitmap table, copied by hand: file, frames, and whether the
// frames form a 12-column grid (knob.png) instead of a vertical strip.
struct ExpectedBitmap {
    const char* file;
    int frames;
    // 0 means a vertical strip, where frames sit one above another.
    int gridColumns;
};
// The entries must follow kBitmaps index by index, because the test below matches them by position
// and casts the index to Bitmap.
const ExpectedBitmap kExpected[] = {
    {"vantor_bg2.png", 1, 0}, {"knob.png", 136, 12},     {"smallknob.png", 136, 0}, {"button.png", 2, 0},
    {"outgr.png", 2, 0},      {"ratiostack.png", 5, 0},  {"top_slide.png", 100, 0}, {"bot_slide.png", 100, 0},
    {"topVU.png", 121, 0},    {"botVU.png", 121, 0},     {"numberstack.png", 100, 0},
};

TEST(ArtworkFiles, EveryBitmapHasTheFramesAndPixelSizeTheEditorExpects)
{
    // Checked first so that kExpected[i] stays in range for every index of kBitmaps.
    ASSERT_EQ(std::size(kExpected), kBitmaps.size());
    for (std::size_t i = 0; i < kBitmaps.size(); ++i) {
        const BitmapSpec& s = kBitmaps[i];
        SCOPED_TRACE(std::string(s.fileName));
        EXPECT_EQ(s.fileName, kExpected[i].file);
        EXPECT_EQ(s.frameCount, kExpected[i].frames);
        EXPECT_EQ(s.gridColumns, kExpected[i].gridColumns);
        // knob.png has 136 frames in a 12 × 12 grid, which is 144 cells. A row count other than 12
        // would break the editor's W / 12, H / 12 cell size.
        if (s.gridColumns > 0) { // the editor takes W / 12 and H / 12 as one cell
            EXPECT_EQ(s.gridRows(), s.gridColumns);
        }
        for (int density : kDensities) {
            // The cast relies on the Bitmap enum following the order of kBitmaps.
            const Png png = load(static_cast<Bitmap>(i), density);
            ASSERT_TRUE(png.ok()) << "density " << density;
            EXPECT_EQ(png.width(), s.imageWidthPt() * density) << "density " << density;
            EXPECT_EQ(png.height(), s.imageHeightPt() * density) << "density " << density;
        }
    }
    // The background at density 1 fixes the editor's size at 700 × 249 pixels, the same size the
    // offscreen controls tests use.
    const Png background = load(Bitmap::Background, 1);
    EXPECT_EQ(background.width(), 700);
    EXPECT_EQ(background.height(), 249);
}

TEST(ArtworkFiles, FontAndItsLicenceShipBesideTheBitmaps)
{
    // file_size throws if a file is missing, which fails the test. The size floors catch empty or
    // truncated files.
    EXPECT_GT(std::filesystem::file_size(resourcePath("Roboto-Regular.ttf")), 10000u);
    EXPECT_GT(std::filesystem::file_size(resourcePath("Roboto-LICENSE.txt")), 100u);
}

TEST(ArtworkLayout, ControlsStayInsideTheEditor)
{
    const RectPt editor{0, 0, kEditorWidthPt, kEditorHeightPt};
    for (const Placement& p : kPlacements)
        EXPECT_TRUE(editor.contains(p.bounds())) << p.name;
}

// Every pixel that some frame of a control paints belongs to that control alone,
// and nothing is painted where the version text and the resize grip go. Frame
// rectangles may touch or overlap only where they are transparent (the Release
// counter sits inside the Release knob's cell, left of the knob).
TEST(ArtworkLayout, NoControlPaintsOverAnotherControl)
{
    // One owner slot per device pixel: -1 is unclaimed, -2 is reserved, and any other value is the
    // index of the placement that paints it.
    for (int density : {1, 2}) {
        SCOPED_TRACE("density " + std::to_string(density));
        const int width = kEditorWidthPt * density;
        std::vector<int> owner(std::size_t(width) * kEditorHeightPt * density, -1);
        // The same placement may claim a pixel again, since its own copies and frames can overlap.
        // A second placement fails and returns false, so scanning of that control stops after its
        // first clash instead of reporting thousands of pixels.
        auto claim = [&](int index, int x, int y) {
            int& slot = owner[std::size_t(y) * width + x];
            if (slot != -1 && slot != index) {
                ADD_FAILURE() << kPlacements[slot].name << " and " << kPlacements[index].name << " both paint pixel ("
                              << x << ", " << y << ")";
                return false;
            }
            slot = index;
            return true;
        };
        // Reserved areas are marked before any control is scanned, so painting there is reported
        // as a clash with the text or grip rather than with another control.
        for (const RectPt& reserved : {kVersionTextArea, kCornerGripArea})
            for (int y = int(reserved.top * density); y < int(reserved.bottom * density); ++y)
                for (int x = int(reserved.left * density); x < int(reserved.right * density); ++x)
                    owner[std::size_t(y) * width + x] = -2;

        // The background covers the whole editor, so it would clash with everything.
        for (int index = 1; index < int(kPlacements.size()); ++index) { // 0 is the background
            const Placement& p = kPlacements[index];
            const BitmapSpec& s = bitmapSpec(p.bitmap);
            const Png png = load(p.bitmap, density);
            ASSERT_TRUE(png.ok());
            // A placement with digitCount > 0 is drawn that many times side by side, one frame
            // width apart. For example, 4 digits of width w cover xPt to xPt + 4w.
            const int copies = p.digitCount > 0 ? p.digitCount : 1;
            bool clean = true;
            for (int frame = 0; frame < s.frameCount && clean; ++frame)
                for (int y = 0; y < s.frameHeightPt * density && clean; ++y)
                    for (int x = 0; x < s.frameWidthPt * density && clean; ++x) {
                        // Transparent pixels claim nothing, which is why frame rectangles may
                        // touch or overlap.
                        if (png.alpha(s.frameLeftPt(frame) * density + x, s.frameTopPt(frame) * density + y) == 0)
                            continue;
                        for (int copy = 0; copy < copies && clean; ++copy) {
                            const int px = (p.xPt + copy * s.frameWidthPt) * density + x;
                            const int py = p.yPt * density + y;
                            if (owner[std::size_t(py) * width + px] == -2) {
                                ADD_FAILURE() << p.name << " paints over the version text or the grip at (" << px
                                              << ", " << py << ")";
                                clean = false;
                            } else {
                                clean = claim(index, px, py);
                            }
                        }
                    }
        }
    }
}

TEST(ArtworkRatio, EachLabelLiesInsideTheAreaThatSelectsIt)
{
    // Click areas of the ratio selector, relative to its top-left corner, in
    // value order 4:1, 8:1, 12:1, 20:1, All In.
    const RectPt kClickRegions[5] = {
        {18, 4, 31, 17}, {3, 33, 16, 46}, {3, 69, 16, 82}, {18, 100, 31, 113}, {42, 12, 99, 105}};
    // The labels must come in value order, because index i is also the frame shown when ratio i is
    // chosen.
    const char* kTexts[5] = {"4:1", "8:1", "12:1", "20:1", "All In"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kRatioLabels[i].text, kTexts[i]);
        EXPECT_TRUE(kClickRegions[i].contains(kRatioLabels[i].boxPt)) << kTexts[i];
    }

    // In the picture, the chosen ratio's label lights orange inside its own area
    // and goes dark there when another ratio is chosen.
    const BitmapSpec& s = bitmapSpec(Bitmap::Ratio);
    for (int density : {1, 2}) {
        const Png png = load(Bitmap::Ratio, density);
        ASSERT_TRUE(png.ok());
        // Counts pixels in the frame's area with alpha above 128 and red exceeding blue by more
        // than 100. Only a frame top offset is added, because the ratio frames stack vertically.
        auto orangePixels = [&](int frame, const RectPt& area) {
            int count = 0;
            for (int y = int(area.top * density); y < int(area.bottom * density); ++y)
                for (int x = int(area.left * density); x < int(area.right * density); ++x) {
                    const std::uint32_t argb = png.pixel(x, s.frameTopPt(frame) * density + y);
                    const int r = int((argb >> 16) & 0xff);
                    const int b = int(argb & 0xff);
                    count += (argb >> 24) > 128 && r - b > 100 ? 1 : 0;
                }
            return count;
        };
        // Frame (i + 1) % 5 stands for another ratio being chosen; for "All In" (i = 4) that is
        // frame 0. The threshold of 4 × density keeps a few stray pixels from passing.
        for (int i = 0; i < 5; ++i) {
            EXPECT_GT(orangePixels(i, kClickRegions[i]), 4 * density) << kTexts[i] << " at density " << density;
            EXPECT_EQ(orangePixels((i + 1) % 5, kClickRegions[i]), 0) << kTexts[i] << " at density " << density;
        }
    }
}

// Every consecutive pair of frames is compared at density 1. A repeated frame would make a control
// look stuck across a value step. The single-frame background is left out.
TEST(ArtworkFrames, NeighbouringFramesAlwaysDiffer)
{
    for (Bitmap bitmap : {Bitmap::Knob, Bitmap::SmallKnob, Bitmap::Button, Bitmap::MeterSource, Bitmap::Ratio,
                          Bitmap::TopSlide, Bitmap::BotSlide, Bitmap::TopMeter, Bitmap::BotMeter, Bitmap::Digits}) {
        const BitmapSpec& s = bitmapSpec(bitmap);
        const Png png = load(bitmap, 1);
        ASSERT_TRUE(png.ok());
        for (int frame = 1; frame < s.frameCount; ++frame)
            EXPECT_TRUE(framesDiffer(png, s, 1, frame - 1, frame)) << s.fileName << " frames " << frame - 1 << ", "
                                                                   << frame;
    }
}

// The grid has 144 cells and 136 frames, so cells 136 to 143 must be fully transparent.
// Coordinates are taken at density 1 without scaling.
TEST(ArtworkFrames, GridCellsBeyondTheLastKnobFrameAreEmpty)
{
    const BitmapSpec& s = bitmapSpec(Bitmap::Knob);
    const Png png = load(Bitmap::Knob, 1);
    ASSERT_TRUE(png.ok());
    for (int cell = s.frameCount; cell < s.gridColumns * s.gridRows(); ++cell)
        for (int y = 0; y < s.frameHeightPt; ++y)
            for (int x = 0; x < s.frameWidthPt; ++x)
                ASSERT_EQ(png.alpha(s.frameLeftPt(cell) + x, s.frameTopPt(cell) + y), 0) << "cell " << cell;
}

// Direction of a knob's pointer, in degrees counter-clockwise from 3 o'clock:
// the mean position of the bright pointer pixels around the frame's centre.
double pointerAngleDeg(const Png& png, const BitmapSpec& s, int density, int frame, double radiusPt)
{
    // The centre of the frame in device pixels.
    const double cx = (s.frameLeftPt(frame) + s.frameWidthPt / 2.0) * density;
    const double cy = (s.frameTopPt(frame) + s.frameHeightPt / 2.0) * density;
    double sumX = 0;
    double sumY = 0;
    for (int y = 0; y < s.frameHeightPt * density; ++y)
        for (int x = 0; x < s.frameWidthPt * density; ++x) {
            const int px = s.frameLeftPt(frame) * density + x;
            const int py = s.frameTopPt(frame) * density + y;
            // Measuring from pixel centres means a pointer symmetric about an axis sums to zero
            // along the other axis.
            const double dx = px + 0.5 - cx;
            const double dy = py + 0.5 - cy;
            // Only pixels within the pointer radius are counted.
            if (std::hypot(dx, dy) > radiusPt * density)
                continue;
            const std::uint32_t argb = png.pixel(px, py);
            const double luma = 0.299 * ((argb >> 16) & 0xff) + 0.587 * ((argb >> 8) & 0xff) + 0.114 * (argb & 0xff);
            // Only nearly opaque, bright pixels count, using luma with 0.299 / 0.587 / 0.114
            // weights.
            if ((argb >> 24) > 250 && luma > 200) {
                sumX += dx;
                sumY += dy;
            }
        }
    // Image y grows downward, so negating sumY makes angles run counter-clockwise. For example, a
    // pointer straight up has sumX ≈ 0 and sumY < 0, and atan2 gives 90°.
    return std::atan2(-sumY, sumX) * 180.0 / std::numbers::pi;
}

// remainder brings the difference into −180 to 180. For example, −45 against 315 gives
// remainder(−360, 360) = 0, so the two angles are 0° apart.
double angleDistanceDeg(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

TEST(ArtworkFrames, KnobPointersTurnClockwiseFromSevenThirtyToFourThirty)
{
    struct Case {
        Bitmap bitmap;
        double pointerRadiusPt;
    };
    // The radius in points around the centre within which the pointer's bright pixels lie, one for
    // each knob size.
    for (const Case c : {Case{Bitmap::Knob, 21.0}, Case{Bitmap::SmallKnob, 11.5}})
        for (int density : {1, 2}) {
            const BitmapSpec& s = bitmapSpec(c.bitmap);
            const Png png = load(c.bitmap, density);
            ASSERT_TRUE(png.ok());
            // With 136 frames, last is 135 and last / 2 is 67 in integer division, so the middle
            // frame expects 225 − 270 × 67 / 135 = 91°, almost straight up. 225° is 7:30, −45° is
            // 4:30, and the sweep is 270° clockwise. The tolerance is 6°.
            const int last = s.frameCount - 1;
            // frame -> expected angle: minimum lower left, centre straight up, maximum lower right
            for (const auto& [frame, expectedDeg] : {std::pair{0, 225.0}, std::pair{last / 2, 225.0 - 270.0 * (last / 2) / last},
                                                     std::pair{last, -45.0}}) {
                const double angle = pointerAngleDeg(png, s, density, frame, c.pointerRadiusPt);
                EXPECT_LT(angleDistanceDeg(angle, expectedDeg), 6.0)
                    << s.fileName << " frame " << frame << " density " << density << ": pointer at " << angle;
            }
        }
}

} // namespace
