// Drawing helpers shared by the artwork painters: the generator's fonts, text
// with letter spacing and alignment, colours, and film-strip surfaces drawn at a
// pixel density (every frame painted in points under a density scale, never
// upscaled from a smaller picture).
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string_view>

#include "tools/assets/ArtworkGeometry.h"

namespace quillmere::art {

struct Rgb {
    double r;
    double g;
    double b;
};

constexpr Rgb rgb(unsigned hex)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);

enum class Font { Regular, Medium, Bold, CondensedBold };

// Loads the Roboto faces once; frees them (and cairo's caches) on destruction so
// that sanitizer builds of the generator exit clean.
class FontLibrary {
public:
    explicit FontLibrary(const char* robotoDirectory);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ok() const { return ok_; }
    cairo_font_face_t* face(Font font) const { return faces_[static_cast<int>(font)]; }

    static const FontLibrary& instance();
    static void install(const FontLibrary* library);

private:
    void* freetype_ = nullptr;
    cairo_font_face_t* faces_[4] = {};
    bool ok_ = false;
};

enum class Align { Left, Centre, Right };

struct TextStyle {
    Font font = Font::Medium;
    double sizePt = 7.5;
    Rgb colour{0, 0, 0};
    double trackingEm = 0.0; // extra space between letters
    double alpha = 1.0;
};

void selectFont(cairo_t* cr, Font font, double sizePt);
// Advance width of a string in the style, letter spacing included.
double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text);
// Draws text with its baseline at y, aligned on x.
void drawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baselineY,
              Align align = Align::Centre);
// Draws text whose ink box is centred in the rectangle; returns the ink box. The
// caller checks the box when a label must stay inside an area.
RectPt drawTextCentredInk(cairo_t* cr, const TextStyle& style, std::string_view text, const RectPt& area);

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);

// The dark plastic cap of a slider or lever: a soft shadow below it, a body
// lit from above through `shades` (evenly spaced, top first) and an outline.
void drawRaisedCap(cairo_t* cr, const RectPt& cap, double radius, std::initializer_list<Rgb> shades);

// An ARGB surface of the bitmap's full size at the density, with every frame
// painted by `paintFrame(cr, frameIndex)` in points inside a clip of one frame.
using FramePainter = std::function<void(cairo_t*, int)>;
cairo_surface_t* renderBitmap(const BitmapSpec& strip, int density, const FramePainter& paintFrame);

} // namespace quillmere::art
