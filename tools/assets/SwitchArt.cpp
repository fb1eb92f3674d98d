// Two-state switches: the latching push buttons (HiRes, Sidechain, Auto Makeup)
// with an orange lamp, and the meter-source lever that sits up for "Output" and
// down for "Gain Red.".
#include <numbers>

#include "tools/assets/ArtPainters.h"
#include "tools/assets/ArtPalette.h"

namespace quillmere::art {

// Draws one 44 by 24 pt button frame; main passes frame 1 as on. Each layer is filled over the one
// before it: the bezel's light lip, the dark bezel, the cap, then the lamp.
void paintButton(cairo_t* cr, bool on)
{
    constexpr double kWidth = 44.0;
    constexpr double kHeight = 24.0;
    // Bezel cut into the panel.
    roundedRectPath(cr, 1.0, 1.5, kWidth - 2.0, kHeight - 2.0, 4.0);
    // The light lip runs from 1.5 to 23.5 and the dark bezel at the next fill from 1.0 to 22.5, so
    // only a 1 pt light edge shows below the bezel.
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, 1.0, 1.0, kWidth - 2.0, kHeight - 2.5, 4.0);
    setColour(cr, palette::kGraphiteDark);
    cairo_fill(cr);

    // The cap sits lower and darker when latched in.
    const double inset = on ? 2.6 : 2.2;
    // Off gives a cap top of 2.2; on gives 2.6 + 0.6 = 3.2. With the height on the path below, the
    // off cap spans 2.2 to 20.3 and the on cap 3.2 to 19.9, so the latched cap is shorter,
    // narrower and sits lower.
    const double capTop = inset + (on ? 0.6 : 0.0);
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, capTop, 0, kHeight - inset);
    if (on) {
        cairo_pattern_add_color_stop_rgb(cap, 0, 0.25, 0.235, 0.225);
        cairo_pattern_add_color_stop_rgb(cap, 1, 0.15, 0.14, 0.135);
    } else {
        cairo_pattern_add_color_stop_rgb(cap, 0, 0.38, 0.36, 0.345);
        cairo_pattern_add_color_stop_rgb(cap, 1, 0.18, 0.17, 0.165);
    }
    roundedRectPath(cr, inset, capTop, kWidth - 2 * inset, kHeight - 2.5 - inset - capTop + 1.0, 3.0);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    // Lamp: a slot across the cap, glowing orange when on.
    constexpr double kLampWidth = 20.0;
    constexpr double kLampHeight = 4.0;
    const double lampLeft = (kWidth - kLampWidth) / 2;
    // The lamp is centred on the bezel's 22.5 pt height, giving a top of 9.25 off and 9.85 on, so
    // it drops with the cap; lampLeft is 12.
    const double lampTop = (kHeight - 1.5) / 2 - kLampHeight / 2 + (on ? 0.6 : 0.0);
    if (on) {
        // Three halos, drawn from the widest (3.9 pt out) to the narrowest (1.3 pt out), each at
        // 10% alpha. They overlap near the slot, where the glow builds to about 27%.
        for (int i = 3; i >= 1; --i) {
            roundedRectPath(cr, lampLeft - i * 1.3, lampTop - i * 1.3, kLampWidth + i * 2.6, kLampHeight + i * 2.6,
                            2.0 + i * 1.3);
            setColour(cr, palette::kAccentGlow, 0.10);
            cairo_fill(cr);
        }
    }
    // The path is built once here and used by whichever branch follows.
    roundedRectPath(cr, lampLeft, lampTop, kLampWidth, kLampHeight, 2.0);
    if (on) {
        cairo_pattern_t* lamp = cairo_pattern_create_linear(0, lampTop, 0, lampTop + kLampHeight);
        cairo_pattern_add_color_stop_rgb(lamp, 0, 1.0, 0.78, 0.5);
        cairo_pattern_add_color_stop_rgb(lamp, 1, palette::kAccent.r, palette::kAccent.g, palette::kAccent.b);
        cairo_set_source(cr, lamp);
        cairo_fill(cr);
        cairo_pattern_destroy(lamp);
    } else {
        setColour(cr, rgb(0x4a2e22));
        // fill_preserve keeps the slot's path so the same outline can then be stroked.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.5);
        setColour(cr, palette::kGraphiteDark, 0.8);
        cairo_stroke(cr);
    }
}

// Draws one 24 by 44 pt lever frame; main passes frame 1 as gainReduction.
void paintMeterSource(cairo_t* cr, bool gainReduction)
{
    constexpr double kWidth = 24.0;
    constexpr double kHeight = 44.0;
    // Slot.
    roundedRectPath(cr, kWidth / 2 - 4.0, 5.5, 8.0, kHeight - 10.0, 4.0);
    setColour(cr, palette::kEngraveLight, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, kWidth / 2 - 4.0, 5.0, 8.0, kHeight - 10.5, 4.0);
    setColour(cr, palette::kWindow);
    cairo_fill(cr);
    // Lever cap, up for the output level and down for gain reduction.
    constexpr double kCapWidth = 18.0;
    constexpr double kCapHeight = 15.0;
    // With gain reduction the cap spans 26.5 to 41.5; otherwise it spans 1.5 to 16.5. capLeft is 3
    // in both cases.
    const double capTop = gainReduction ? kHeight - kCapHeight - 2.5 : 1.5;
    const double capLeft = (kWidth - kCapWidth) / 2;
    drawRaisedCap(cr, {capLeft, capTop, capLeft + kCapWidth, capTop + kCapHeight}, 3.0,
                  {{0.38, 0.36, 0.345}, {0.14, 0.13, 0.125}});
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A horizontal cream index line runs across the middle of the cap, from x 7 to x 17.
    cairo_move_to(cr, capLeft + 4.0, capTop + kCapHeight / 2);
    cairo_line_to(cr, capLeft + kCapWidth - 4.0, capTop + kCapHeight / 2);
    setColour(cr, palette::kCream);
    cairo_stroke(cr);
}

} // namespace quillmere::art
