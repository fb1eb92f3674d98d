// One painter per bitmap of the editor. Each paints a single frame in points
// (origin at the frame's top-left corner); the generator strings the frames into
// film strips at each density.
#pragma once

#include <cairo.h>

namespace quillmere::art {

void paintBackground(cairo_t* cr);
void paintKnob(cairo_t* cr, double norm);
void paintSmallKnob(cairo_t* cr, double norm);
void paintButton(cairo_t* cr, bool on);
void paintMeterSource(cairo_t* cr, bool gainReduction);
void paintRatio(cairo_t* cr, int selectedIndex);

enum class SliderKind { Threshold, Compensation };
void paintSlider(cairo_t* cr, SliderKind kind, double norm);

enum class MeterKind { Input, OutputOrReduction };
void paintMeter(cairo_t* cr, MeterKind kind, double position);

// Frame 10 * d + j of the rolling counter: digit d, j tenths of the way to d + 1.
void paintDigitFrame(cairo_t* cr, int frameIndex);

// The preset bar's window and arrows (PresetBarGeometry.h).
void paintPresetBar(cairo_t* cr);

// Geometry of the sliders and knobs that the background's scales line up with.
struct SliderTrack {
    double startXPt; // centre of the cap at the minimum
    double endXPt;   // centre of the cap at the maximum
    double grooveYPt;
};
SliderTrack sliderTrack();

} // namespace quillmere::art
