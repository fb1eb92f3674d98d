// vantor-make-assets: draws every bitmap of the Vantor editor with cairo.
//
//   vantor-make-assets OUTPUT_DIR             writes name.png, name@2x.png, name@3x.png, and
//                                              for film strips lit to different extents
//                                              their pieces (name.strip, name.strip.png, ...)
//   vantor-make-assets --preview FILE.png [--demo]
//                                              writes FILE.png (1x) and FILE@2x.png: the
//                                              background with every control's frame at
//                                              its place (default values, or livelier
//                                              values with --demo)
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assets/ArtCanvas.h"
#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"
#include "tools/assets/ArtworkGeometry.h"
#include "tools/assets/FilmStripPieces.h"
#include "tools/assets/PresetBarGeometry.h"

#ifndef VANTOR_ROBOTO_DIR
// This fallback font directory is used when the build does not define one; main hands it to
// FontLibrary.
#define VANTOR_ROBOTO_DIR "/usr/share/fonts/truetype/roboto/unhinted"
#endif

using namespace quillmere::art;

namespace {

// Each painter receives the frame index k. Continuous controls turn k into a value with frameNorm,
// using the frame count captured here. The Button and MeterSource painters treat k == 1 as on.
// Ratio and Digits pass k straight through. Background ignores k.
FramePainter painterFor(Bitmap bitmap)
{
    const BitmapSpec& s = bitmapSpec(bitmap);
    const int frames = s.frameCount;
    switch (bitmap) {
    case Bitmap::Background: return [](cairo_t* cr, int) { paintBackground(cr); };
    case Bitmap::Knob: return [frames](cairo_t* cr, int k) { paintKnob(cr, frameNorm(k, frames)); };
    case Bitmap::SmallKnob: return [frames](cairo_t* cr, int k) { paintSmallKnob(cr, frameNorm(k, frames)); };
    case Bitmap::Button: return [](cairo_t* cr, int k) { paintButton(cr, k == 1); };
    case Bitmap::MeterSource: return [](cairo_t* cr, int k) { paintMeterSource(cr, k == 1); };
    case Bitmap::Ratio: return [](cairo_t* cr, int k) { paintRatio(cr, k); };
    case Bitmap::TopSlide:
        return [frames](cairo_t* cr, int k) { paintSlider(cr, SliderKind::Threshold, frameNorm(k, frames)); };
    case Bitmap::BotSlide:
        return [frames](cairo_t* cr, int k) { paintSlider(cr, SliderKind::Compensation, frameNorm(k, frames)); };
    case Bitmap::TopMeter:
        return [frames](cairo_t* cr, int k) { paintMeter(cr, MeterKind::Input, frameNorm(k, frames)); };
    case Bitmap::BotMeter:
        return [frames](cairo_t* cr, int k) { paintMeter(cr, MeterKind::OutputOrReduction, frameNorm(k, frames)); };
    case Bitmap::Digits: return [](cairo_t* cr, int k) { paintDigitFrame(cr, k); };
    case Bitmap::Count: break;
    }
    // Count, and any value not matched above, gets a painter that draws nothing.
    return [](cairo_t*, int) {};
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* render(Bitmap bitmap, int density) { return renderBitmap(bitmapSpec(bitmap), density, painterFor(bitmap)); }

bool writePng(cairo_surface_t* surface, const std::string& path)
{
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "vantor-make-assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Beside a vertical strip, its pieces when they are much smaller than it; an
// old pair is removed when they are not.
bool writeFilmStripPieces(cairo_surface_t* strip, const BitmapSpec& art, const std::string& stripPath)
{
    // Both companion paths are derived from the strip's own path.
    const std::string layoutPath = trellis::gfx::FilmStripLayoutPath(stripPath);
    const std::string piecesPath = trellis::gfx::FilmStripPiecesPath(stripPath);
    std::optional<FilmStripPieces> split;
    // Bitmaps laid out on a grid are never split. splitFilmStrip may also return nothing, and in
    // either case the stale pair is removed.
    if (art.gridColumns == 0)
        split = splitFilmStrip(strip, art.frameCount);
    if (!split) {
        // The error_code overloads keep a missing file from throwing. Removal failures are ignored
        // and still count as success.
        std::error_code ignored;
        std::filesystem::remove(layoutPath, ignored);
        std::filesystem::remove(piecesPath, ignored);
        return true;
    }
    const bool written = writePng(split->pieces, piecesPath);
    // The pieces surface is freed whether or not the write succeeded. The layout is written only
    // after its pieces.
    cairo_surface_destroy(split->pieces);
    if (!written)
        return false;
    // trunc replaces any old layout. flush surfaces a write failure through the stream's state.
    std::ofstream layout(layoutPath, std::ios::binary | std::ios::trunc);
    layout << split->layout.Serialize();
    if (!layout.flush()) {
        std::fprintf(stderr, "vantor-make-assets: cannot write %s\n", layoutPath.c_str());
        return false;
    }
    return true;
}

// Returns 0, or 1 at the first failure. The preset bar is written after the table's bitmaps, at
// every density, as a plain PNG with no film-strip pieces, since its spec is not in kBitmaps.
int writeAll(const std::filesystem::path& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "vantor-make-assets: cannot create %s\n", directory.c_str());
        return 1;
    }
    // kBitmaps is indexed by the Bitmap enum's value, up to Count.
    for (int b = 0; b < static_cast<int>(Bitmap::Count); ++b) {
        for (int density : kDensities) {
            cairo_surface_t* surface = render(static_cast<Bitmap>(b), density);
            const std::string path = (directory / densityFileName(kBitmaps[b].fileName, density)).string();
            // && short-circuits, so pieces are written only when the strip's PNG was. The surface
            // is freed before any early return.
            const bool written = writePng(surface, path) && writeFilmStripPieces(surface, kBitmaps[b], path);
            cairo_surface_destroy(surface);
            if (!written)
                return 1;
        }
    }
    for (int density : kDensities) {
        cairo_surface_t* surface = renderBitmap(kPresetBarBitmap, density, [](cairo_t* cr, int) { paintPresetBar(cr); });
        const bool written = writePng(surface, (directory / densityFileName(kPresetBarBitmap.fileName, density)).string());
        cairo_surface_destroy(surface);
        if (!written)
            return 1;
    }
    return 0;
}

// Frame index the editor would draw for a normalised value.
int frameFor(double norm, int frameCount) { return int((frameCount - 1) * norm + 0.5); }

// Copies frame `frame` of a rendered bitmap to (x, y) points on the preview.
void placeFrame(cairo_t* cr, cairo_surface_t* strip, const BitmapSpec& s, int frame, double xPt, double yPt,
                double widthPt, int density)
{
    // Scaling by 1/density makes the coordinates below device pixels of the strip. The clip keeps
    // one frame's rectangle, and the source offset moves that frame's top-left to (x, y).
    cairo_save(cr);
    cairo_scale(cr, 1.0 / density, 1.0 / density);
    cairo_rectangle(cr, xPt * density, yPt * density, widthPt * density, s.frameHeightPt * density);
    cairo_clip(cr);
    // For example, a frame with frameTopPt 40 placed at y 10 at density 2 gets a source y of (10 -
    // 40) * 2 = -60 px, which puts strip pixel 80 at 20 px, that is 10 pt.
    cairo_set_source_surface(cr, strip, (xPt - s.frameLeftPt(frame)) * density, (yPt - s.frameTopPt(frame)) * density);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Digits are placed from the rightmost slot leftwards, using frame digit*10. For 250 with three
// slots the frames are 0, 50 and 20 from right to left; digits beyond digitCount are dropped.
void placeCounter(cairo_t* cr, cairo_surface_t* strip, const Placement& p, double value, int density)
{
    const BitmapSpec& s = bitmapSpec(Bitmap::Digits);
    long remaining = std::lround(value);
    for (int i = p.digitCount - 1; i >= 0; --i) {
        placeFrame(cr, strip, s, int(remaining % 10) * 10, p.xPt + i * Placement::kDigitWidthPt, p.yPt,
                   Placement::kDigitWidthPt, density);
        remaining /= 10;
    }
}

void drawVersionText(cairo_t* cr)
{
    selectFont(cr, Font::Regular, 12.0);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // The text is centred vertically on y 11.5: the baseline is 11.5 - (ascent + descent) / 2 +
    // ascent.
    const double height = font.ascent + font.descent;
    cairo_set_source_rgb(cr, 60 / 255.0, 50 / 255.0, 45 / 255.0);
    cairo_move_to(cr, 199.0, 11.5 - height / 2 + font.ascent);
    cairo_show_text(cr, "4.1.2");
}

void drawCornerGrip(cairo_t* cr)
{
    // The grip's idle triangle: 20 screen pixels, nearly transparent black.
    const double w = kEditorWidthPt;
    const double h = kEditorHeightPt;
    // The triangle runs from (w-19, h-1) to (w-1, h-19) to the bottom-right corner.
    cairo_move_to(cr, w - 20 + 1, h - 1);
    cairo_line_to(cr, w - 1, h - 20 + 1);
    cairo_line_to(cr, w - 1, h - 1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 10 / 255.0);
    cairo_fill(cr);
}

// Renders every table bitmap at this density, then composes a canvas the editor's size, in points.
// Controls are stacked in kPlacements order, with the preset bar and the corner grip on top.
// Returns 0 or 1.
int writePreview(const std::string& file, int density, bool demo)
{
    std::vector<cairo_surface_t*> strips;
    for (int b = 0; b < static_cast<int>(Bitmap::Count); ++b)
        strips.push_back(render(static_cast<Bitmap>(b), density));
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEditorWidthPt * density, kEditorHeightPt * density);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, density, density);

    for (const Placement& p : kPlacements) {
        const int b = static_cast<int>(p.bitmap);
        const BitmapSpec& s = kBitmaps[b];
        double norm = p.defaultNorm;
        // The demo values override the defaults. For example, norm 1.0 on the Sidechain button
        // gives frameFor(1, 2) = 1, the on frame. "Impetus" matches by name, whatever its bitmap.
        if (demo) {
            if (p.bitmap == Bitmap::TopMeter)
                norm = 0.78;
            else if (p.bitmap == Bitmap::BotMeter)
                norm = 0.86;
            else if (p.bitmap == Bitmap::Button && p.name == "Sidechain")
                norm = 1.0;
            else if (p.bitmap == Bitmap::Ratio)
                norm = 0.5;
            else if (p.bitmap == Bitmap::MeterSource)
                norm = 1.0;
            else if (p.bitmap == Bitmap::TopSlide)
                norm = 0.62;
            else if (p.bitmap == Bitmap::SmallKnob)
                norm = 0.35;
            else if (p.name == "Impetus")
                norm = 0.6;
        }
        // Counters skip frameFor and take a value chosen by name. The value is 0 for any unnamed
        // counter unless demo is set, in which case it is 60.
        if (p.bitmap == Bitmap::Digits) {
            const double value = p.name == "Attack display" ? 20.0 : p.name == "Release display" ? 250.0 : (demo ? 60.0 : 0.0);
            placeCounter(cr, strips[b], p, value, density);
            continue;
        }
        // frameFor rounds to the nearest frame: with 61 frames, norm 0.78 gives int(60 * 0.78 +
        // 0.5) = int(47.3) = 47.
        placeFrame(cr, strips[b], s, frameFor(norm, s.frameCount), p.xPt, p.yPt, s.frameWidthPt, density);
        if (p.bitmap == Bitmap::Background)
            drawVersionText(cr);
    }
    // The preset bar is not in the strips table, so it is rendered, placed at frame 0 and freed
    // here.
    cairo_surface_t* bar = renderBitmap(kPresetBarBitmap, density, [](cairo_t* c, int) { paintPresetBar(c); });
    placeFrame(cr, bar, kPresetBarBitmap, 0, kPresetBarXPt, kPresetBarYPt, kPresetBarBitmap.frameWidthPt, density);
    cairo_surface_destroy(bar);
    drawCornerGrip(cr);
    // The context is released before the PNG is written; target and strips stay owned here until
    // freed below.
    cairo_destroy(cr);
    const bool written = writePng(target, file);
    cairo_surface_destroy(target);
    for (cairo_surface_t* strip : strips)
        cairo_surface_destroy(strip);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outputDirectory;
    std::string previewFile;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A "--preview" given as the last argument falls through to the usage error. Each bare
        // argument sets the output directory, and a later one overrides an earlier one. Both modes
        // may run in one call.
        if (arg == "--preview" && i + 1 < argc)
            previewFile = argv[++i];
        else if (arg == "--demo")
            demo = true;
        else if (!arg.starts_with("--"))
            outputDirectory = argv[i];
        else {
            std::fprintf(stderr, "usage: vantor-make-assets OUTPUT_DIR | --preview FILE.png [--demo]\n");
            return 2;
        }
    }
    if (outputDirectory.empty() && previewFile.empty()) {
        std::fprintf(stderr, "usage: vantor-make-assets OUTPUT_DIR | --preview FILE.png [--demo]\n");
        return 2;
    }

    FontLibrary fonts(VANTOR_ROBOTO_DIR);
    // A font failure returns 1 before anything is installed, so there is nothing to uninstall.
    if (!fonts.ok())
        return 1;
    // The installed library must outlive every painter call; it is cleared before main returns.
    FontLibrary::install(&fonts);

    int status = 0;
    if (!outputDirectory.empty())
        status = writeAll(outputDirectory);
    if (status == 0 && !previewFile.empty()) {
        status = writePreview(previewFile, 1, demo);
        if (status == 0)
            status = writePreview(densityFileName(previewFile, 2), 2, demo);
    }
    FontLibrary::install(nullptr);
    return status;
}
