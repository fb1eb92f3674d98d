// The editor's palette and type styles: a warm light faceplate, dark graphite
// controls and windows, and one burnt-orange accent for everything that is lit.
#pragma once

#include "tools/assets/ArtCanvas.h"

namespace quillmere::art {

namespace palette {
inline constexpr Rgb kPanelTop = rgb(0xe6e1d8);
inline constexpr Rgb kPanelBottom = rgb(0xd2cbc0);
inline constexpr Rgb kInk = rgb(0x2b2724);      // labels; matches the version text's warm dark brown
inline constexpr Rgb kInkSoft = rgb(0x6d655e);  // units, scales
inline constexpr Rgb kEngraveDark = rgb(0x9c948a);
inline constexpr Rgb kEngraveLight = rgb(0xf7f4ee);
inline constexpr Rgb kAccent = rgb(0xe0662a);   // the one warm accent
inline constexpr Rgb kAccentGlow = rgb(0xffa060);
inline constexpr Rgb kAmber = rgb(0xf3a53c);    // lit meter segments
inline constexpr Rgb kGraphiteLight = rgb(0x4d4845);
inline constexpr Rgb kGraphite = rgb(0x2f2c2a);
inline constexpr Rgb kGraphiteDark = rgb(0x1a1817);
inline constexpr Rgb kWindow = rgb(0x171514);    // meter and counter windows
inline constexpr Rgb kUnlit = rgb(0x3b3430);
inline constexpr Rgb kCream = rgb(0xf4efe6);     // pointers and digits
inline constexpr Rgb kWindowText = rgb(0xa89f95);
} // namespace palette

// Knob arc: the pointer turns clockwise from 7:30 (minimum) over 12 o'clock to
// 4:30 (maximum), in degrees counter-clockwise from 3 o'clock.
inline constexpr double kKnobArcStartDeg = 225.0;
inline constexpr double kKnobArcSweepDeg = 270.0;

// Normalised value a film-strip frame stands for: the editor draws frame
// int((N - 1) * v + 0.5), so frame k shows k / (N - 1).
constexpr double frameNorm(int frameIndex, int frameCount)
{
    return frameCount < 2 ? 0.0 : double(frameIndex) / double(frameCount - 1);
}

namespace type {
inline TextStyle label() { return {Font::Medium, 7.5, palette::kInk, 0.12, 1.0}; }
inline TextStyle unit() { return {Font::Regular, 7.0, palette::kInkSoft, 0.02, 1.0}; }
inline TextStyle scale() { return {Font::Regular, 6.5, palette::kInkSoft, 0.0, 1.0}; }
inline TextStyle windowScale() { return {Font::Regular, 6.0, palette::kWindowText, 0.0, 1.0}; }
} // namespace type

} // namespace quillmere::art
