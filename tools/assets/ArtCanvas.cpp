// Fonts, text and film-strip rendering for the artwork generator.
#include "tools/assets/ArtCanvas.h"

#include "tools/assets/ArtPalette.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

namespace quillmere::art {

namespace {

// Stays null until install is called, and instance dereferences it unchecked, so install must run
// before any font is selected and the library must outlive every drawing call.
const FontLibrary* gInstalledLibrary = nullptr;
// Only the address of this key matters: it names the slot on each cairo face that holds the
// FreeType face.
cairo_user_data_key_t gFaceKey;

void releaseFreetypeFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

} // namespace

void setColour(cairo_t* cr, Rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

// If FreeType cannot start, this returns before ok_ is set and before any face is made. A font
// that fails to open clears ok_, but the loop goes on, so the remaining faces still load into
// their own slots.
FontLibrary::FontLibrary(const char* robotoDirectory)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    freetype_ = library;
    const char* files[4] = {"RobotoTTF/Roboto-Regular.ttf", "RobotoTTF/Roboto-Medium.ttf", "RobotoTTF/Roboto-Bold.ttf",
                            "RobotoCondensed-Bold.ttf"};
    ok_ = true;
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string(robotoDirectory) + "/" + files[i];
        FT_Face ftFace = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) {
            std::fprintf(stderr, "vantor-make-assets: cannot open font %s\n", path.c_str());
            ok_ = false;
            continue;
        }
        faces_[i] = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        // cairo may keep the face alive in its caches; it frees the FreeType face
        // only when it lets go of the cairo face.
        cairo_font_face_set_user_data(faces_[i], &gFaceKey, ftFace, releaseFreetypeFace);
    }
}

// The cairo faces go first, and cairo's static caches are then reset so that any face they still
// hold is released, with its FreeType face, before the FreeType library itself is freed.
FontLibrary::~FontLibrary()
{
    for (cairo_font_face_t* face : faces_)
        if (face != nullptr)
            cairo_font_face_destroy(face);
    cairo_debug_reset_static_data();
    if (freetype_ != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(freetype_));
}

const FontLibrary& FontLibrary::instance() { return *gInstalledLibrary; }
void FontLibrary::install(const FontLibrary* library) { gInstalledLibrary = library; }

// Hint metrics are turned off so that advances are not rounded to whole units, which keeps
// measured widths proportional to the size.
void selectFont(cairo_t* cr, Font font, double sizePt)
{
    cairo_set_font_face(cr, FontLibrary::instance().face(font));
    cairo_set_font_size(cr, sizePt);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

namespace {

// Splits UTF-8 text into single characters so that letter spacing can be added.
template <typename Visit> void forEachCharacter(std::string_view text, Visit visit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 110xxxxx means two bytes, 1110xxxx means three,
        // and any other byte of 0x80 or above is taken as four. For example, é is C3 A9, and 0xC3
        // >> 5 is 6, so it takes two bytes; a sequence cut short by the end of the text is clipped
        // to what remains.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : 4;
        if (i + length > text.size())
            length = text.size() - i;
        visit(std::string(text.substr(i, length)), i + length >= text.size());
        i += length;
    }
}

} // namespace

// Each character is measured on its own, so tracking goes between characters but not after the
// last. For example, "AB" at 10 pt with trackingEm 0.1 measures the advance of A, plus 1, plus the
// advance of B.
double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text)
{
    selectFont(cr, style.font, style.sizePt);
    double width = 0;
    forEachCharacter(text, [&](const std::string& character, bool last) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, character.c_str(), &extents);
        width += extents.x_advance + (last ? 0.0 : style.trackingEm * style.sizePt);
    });
    return width;
}

void drawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baselineY, Align align)
{
    const double width = textWidth(cr, style, text);
    // With a width of 40 and x at 100, Centre starts the pen at 80 and Right starts it at 60.
    double penX = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    setColour(cr, style.colour, style.alpha);
    forEachCharacter(text, [&](const std::string& character, bool) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, character.c_str(), &extents);
        cairo_move_to(cr, penX, baselineY);
        cairo_show_text(cr, character.c_str());
        // The tracking added here matches textWidth, so aligned text ends where it was measured to
        // end.
        penX += extents.x_advance + style.trackingEm * style.sizePt;
    });
}

// This centres the ink box rather than the advance box. Subtracting the bearings puts the ink's
// top-left at (left, top): with the area centred on (50, 20) and ink 30×10, the ink spans from
// 35,15 to 65,25, and that rectangle is returned.
RectPt drawTextCentredInk(cairo_t* cr, const TextStyle& style, std::string_view text, const RectPt& area)
{
    selectFont(cr, style.font, style.sizePt);
    const std::string owned(text);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, owned.c_str(), &ink);
    const double left = area.centreX() - ink.width / 2;
    const double top = area.centreY() - ink.height / 2;
    setColour(cr, style.colour, style.alpha);
    cairo_move_to(cr, left - ink.x_bearing, top - ink.y_bearing);
    cairo_show_text(cr, owned.c_str());
    return {left, top, left + ink.width, top + ink.height};
}

// The arcs run clockwise in cairo's y-down space, starting at the top-right corner, and the shape
// assumes the radius is at most half of w and of h.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    constexpr double kQuarter = 1.5707963267948966;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kQuarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kQuarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void drawRaisedCap(cairo_t* cr, const RectPt& cap, double radius, std::initializer_list<Rgb> shades)
{
    // The shadow comes first: a rounded rectangle a little wider, shifted 1.2 pt down, filled at
    // 35 % so the body drawn over it leaves a dark lip.
    roundedRectPath(cr, cap.left - 0.5, cap.top + 1.2, cap.width() + 1.0, cap.height() + 0.5, radius + 0.5);
    setColour(cr, palette::kGraphiteDark, 0.35);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cap.top, 0, cap.bottom);
    // The stops are spread evenly, so three shades sit at 0, 0.5 and 1. A single shade gets one
    // stop at 0, and an empty list adds no stops.
    const double last = shades.size() > 1 ? double(shades.size() - 1) : 1.0;
    double index = 0;
    for (const Rgb& shade : shades) {
        cairo_pattern_add_color_stop_rgb(body, index++ / last, shade.r, shade.g, shade.b);
    }
    roundedRectPath(cr, cap.left, cap.top, cap.width(), cap.height(), radius);
    cairo_set_source(cr, body);
    // The path is kept so the same outline can be stroked after the fill.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 0.6);
    setColour(cr, palette::kGraphiteDark);
    cairo_stroke(cr);
}

// The surface is sized in pixels, as points times density, and the caller owns the returned
// surface. Each frame gets a fresh scale, offset and clip between save and restore, so a painter
// works in frame-local points, cannot spill into its neighbours, and starts with an empty path.
cairo_surface_t* renderBitmap(const BitmapSpec& strip, int density, const FramePainter& paintFrame)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, strip.imageWidthPt() * density,
                                                          strip.imageHeightPt() * density);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < strip.frameCount; ++frame) {
        cairo_save(cr);
        cairo_scale(cr, density, density);
        cairo_translate(cr, strip.frameLeftPt(frame), strip.frameTopPt(frame));
        cairo_rectangle(cr, 0, 0, strip.frameWidthPt, strip.frameHeightPt);
        cairo_clip(cr);
        cairo_new_path(cr);
        paintFrame(cr, frame);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

} // namespace quillmere::art
