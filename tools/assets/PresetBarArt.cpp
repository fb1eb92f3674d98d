// The preset bar: a recessed dark window with the two arrow buttons.
#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"
#include "tools/assets/PresetBarGeometry.h"

namespace quillmere::art {

void paintPresetBar(cairo_t* cr)
{
    const double w = kPresetBarBitmap.frameWidthPt;
    const double h = kPresetBarBitmap.frameHeightPt;
    const double button = kPresetBarButtonWidthPt;

    // Engraved edge, then the window.
    roundedRectPath(cr, 0.5, 1.0, w - 1.0, h - 1.0, 3.0);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, 0.5, 0.5, w - 1.0, h - 1.5, 3.0);
    setColour(cr, palette::kWindow);
    cairo_fill(cr);

    // The buttons are a shade lighter than the name's field, split by a groove.
    for (const double left : {0.5, w - 0.5 - button}) {
        cairo_save(cr);
        roundedRectPath(cr, 0.5, 0.5, w - 1.0, h - 1.5, 3.0);
        cairo_clip(cr);
        cairo_rectangle(cr, left, 0.5, button, h - 1.5);
        setColour(cr, palette::kGraphite);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    setColour(cr, palette::kGraphiteDark);
    cairo_set_line_width(cr, 1.0);
    for (const double x : {0.5 + button, w - 0.5 - button}) {
        cairo_move_to(cr, x, 1.0);
        cairo_line_to(cr, x, h - 1.5);
        cairo_stroke(cr);
    }

    // Arrows in the cream of the pointers.
    const double midY = (h - 1.0) / 2.0;
    const double arrowW = 4.0;
    const double arrowH = 3.5;
    const double leftX = 0.5 + button / 2.0;
    const double rightX = w - 0.5 - button / 2.0;
    setColour(cr, palette::kCream);
    cairo_move_to(cr, leftX - arrowW / 2, midY);
    cairo_line_to(cr, leftX + arrowW / 2, midY - arrowH);
    cairo_line_to(cr, leftX + arrowW / 2, midY + arrowH);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, rightX + arrowW / 2, midY);
    cairo_line_to(cr, rightX - arrowW / 2, midY - arrowH);
    cairo_line_to(cr, rightX - arrowW / 2, midY + arrowH);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace quillmere::art
