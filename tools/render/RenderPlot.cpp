// The render picture, drawn with cairo's image surface and toy text API.
#include "tools/render/RenderPlot.h"

#include "tools/render/AtomicFile.h"
#include "tools/render/RenderError.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace quillmere::render {

namespace {

// Pixel layout: plots span from kLeft to kWidth - kRight, the waveform panel covers y 96 to 470,
// and the gain panel covers y 520 to 716.
constexpr int kWidth = 1400;
constexpr int kHeight = 780;
constexpr double kLeft = 84, kRight = 28;
constexpr double kWaveTop = 96, kWaveBottom = 470;
constexpr double kGainTop = 520, kGainBottom = 716;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBackground{0.98, 0.98, 0.975};
constexpr Rgb kPanel{1.0, 1.0, 1.0};
constexpr Rgb kGrid{0.86, 0.87, 0.88};
constexpr Rgb kAxisText{0.35, 0.37, 0.40};
constexpr Rgb kTitle{0.12, 0.13, 0.15};
constexpr Rgb kInput{0.70, 0.73, 0.77};
constexpr Rgb kInputOutline{0.38, 0.40, 0.44};
constexpr Rgb kOutput{0.12, 0.42, 0.70};
constexpr Rgb kGain{0.82, 0.29, 0.22};

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The y value is the text baseline. alignX shifts by the advance width: 0 aligns left, 0.5 centres
// and 1 aligns right.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold, Rgb colour,
          double alignX = 0.0) {
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  setColour(cr, colour);
  cairo_move_to(cr, x - alignX * extents.x_advance, y);
  cairo_show_text(cr, s.c_str());
}

// The pattern must consume exactly one double.
std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), pattern, value);
  return buffer;
}

// A tick spacing of 1, 2 or 5 times a power of ten that gives about `targetTicks` ticks.
double niceStep(double span, double targetTicks) {
  // Worked example: a 7.3 s span with 12 ticks gives raw 0.608 and power 0.1. The multipliers 1, 2
  // and 5 give 0.1, 0.2 and 0.5, all below raw, so the step is 10 times 0.1, which is 1.0 s (about
  // eight ticks).
  const double raw = span / targetTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10.0 * power;
}

void horizontalLine(cairo_t* cr, double y, double width, Rgb colour, double alpha = 1.0) {
  setColour(cr, colour, alpha);
  cairo_set_line_width(cr, width);
  // Rounding to a whole pixel and adding 0.5 centres a 1 px line on one pixel row, so it renders
  // sharp instead of smeared over two rows.
  cairo_move_to(cr, kLeft, std::round(y) + 0.5);
  cairo_line_to(cr, kWidth - kRight, std::round(y) + 0.5);
  cairo_stroke(cr);
}

// Min and max over all channels for each pixel column.
struct ColumnRange {
  std::vector<double> low, high;
};

ColumnRange columnRanges(const AudioData& audio, int columns) {
  ColumnRange range{std::vector<double>(static_cast<std::size_t>(columns), 0.0),
                    std::vector<double>(static_cast<std::size_t>(columns), 0.0)};
  const std::size_t frames = audio.frameCount();
  if (frames == 0) return range;
  for (int x = 0; x < columns; ++x) {
    // Frames are split evenly over the columns. For example, 1000 frames over 3 columns gives
    // ranges 0–333, 333–666 and 666–1000. With fewer frames than columns, end is forced to begin +
    // 1, so each column still reads one frame.
    const std::size_t begin = frames * static_cast<std::size_t>(x) / static_cast<std::size_t>(columns);
    const std::size_t end = std::max(begin + 1, frames * static_cast<std::size_t>(x + 1) / static_cast<std::size_t>(columns));
    // Both bounds start at 0, so every column's range includes zero.
    double low = 0.0, high = 0.0;
    for (const auto& channel : audio.channels)
      for (std::size_t i = begin; i < std::min(end, frames); ++i) {
        low = std::min(low, channel[i]);
        high = std::max(high, channel[i]);
      }
    range.low[static_cast<std::size_t>(x)] = low;
    range.high[static_cast<std::size_t>(x)] = high;
  }
  return range;
}

void drawEnvelope(cairo_t* cr, const ColumnRange& range, double centreY, double halfHeight, double scale, Rgb colour,
                  double alpha) {
  setColour(cr, colour, alpha);
  cairo_set_line_width(cr, 1.0);
  for (std::size_t x = 0; x < range.low.size(); ++x) {
    // There is one column per pixel, starting at the plot's left edge.
    const double px = kLeft + double(x) + 0.5;
    // After scaling, values are clamped to ±1, so peaks above 0 dBFS draw at the panel edge.
    const double top = centreY - std::clamp(range.high[x] * scale, -1.0, 1.0) * halfHeight;
    const double bottom = centreY - std::clamp(range.low[x] * scale, -1.0, 1.0) * halfHeight;
    cairo_move_to(cr, px, top - 0.5);
    cairo_line_to(cr, px, bottom + 0.5);  // at least one pixel, so silence shows as a line
  }
  // All columns are stroked as one path.
  cairo_stroke(cr);
}

// The input's upper and lower contour, so it stays readable where the output covers it.
void drawContour(cairo_t* cr, const ColumnRange& range, double centreY, double halfHeight, Rgb colour) {
  setColour(cr, colour, 0.9);
  cairo_set_line_width(cr, 0.8);
  // The upper and lower contours are separate paths, each stroked on its own, so the line never
  // jumps from the last upper point to the first lower one.
  for (const auto* values : {&range.high, &range.low}) {
    for (std::size_t x = 0; x < values->size(); ++x) {
      const double px = kLeft + double(x) + 0.5;
      const double py = centreY - std::clamp((*values)[x], -1.0, 1.0) * halfHeight;
      if (x == 0) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);
  }
}

void legendSwatch(cairo_t* cr, double x, double y, Rgb colour, const std::string& label) {
  setColour(cr, colour);
  cairo_rectangle(cr, x, y - 10, 22, 10);
  cairo_fill(cr);
  text(cr, x + 28, y, label, 13, false, kAxisText);
}

}  // namespace

void writeRenderPlot(AtomicFile& file, const AudioData& input, const AudioData& output, const GainChange& gain,
                     const PlotText& labels) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cr = context.get();

  const double plotWidth = kWidth - kLeft - kRight;
  // The 1e-9 floor keeps timeToX finite for an empty input.
  const double duration = std::max(input.durationSeconds(), 1e-9);
  auto timeToX = [&](double seconds) { return kLeft + seconds / duration * plotWidth; };

  setColour(cr, kBackground);
  cairo_paint(cr);
  text(cr, kLeft, 36, labels.title, 22, true, kTitle);
  text(cr, kLeft, 62, labels.subtitle, 13.5, false, kAxisText);

  for (auto [top, bottom] : {std::pair{kWaveTop, kWaveBottom}, std::pair{kGainTop, kGainBottom}}) {
    setColour(cr, kPanel);
    cairo_rectangle(cr, kLeft, top, plotWidth, bottom - top);
    cairo_fill(cr);
  }

  // Time grid through both panels, labelled under the gain panel.
  const double timeStep = niceStep(duration, 12);
  // The tolerance keeps the tick that lands exactly on the duration despite float accumulation.
  for (double t = 0; t <= duration + 1e-9; t += timeStep) {
    const double x = std::round(timeToX(t)) + 0.5;
    setColour(cr, kGrid);
    cairo_set_line_width(cr, 1);
    for (auto [top, bottom] : {std::pair{kWaveTop, kWaveBottom}, std::pair{kGainTop, kGainBottom}}) {
      cairo_move_to(cr, x, top);
      cairo_line_to(cr, x, bottom);
    }
    cairo_stroke(cr);
    // Labels get one decimal when the step is below a second.
    text(cr, x, kGainBottom + 20, format(timeStep < 1 ? "%.1f" : "%.0f", t), 12.5, false, kAxisText, 0.5);
  }
  text(cr, kLeft + plotWidth / 2, kGainBottom + 44, "time (s)", 13, false, kAxisText, 0.5);

  // Waveforms: amplitude axis labelled in dBFS at -12, -6 and 0 dB on both sides.
  const double centreY = (kWaveTop + kWaveBottom) / 2;
  // A 6 px margin keeps full-scale peaks off the panel's edge.
  const double halfHeight = (kWaveBottom - kWaveTop) / 2 - 6;
  for (double level : {1.0, 0.5, 0.25}) {
    // The levels 1, 0.5 and 0.25 are labelled 0, -6 and -12 dB; 20·log10(0.5) is -6.02, which
    // prints as "-6".
    const std::string label = format("%.0f dB", 20 * std::log10(level));
    for (double sign : {1.0, -1.0}) {
      const double y = centreY - sign * level * halfHeight;
      horizontalLine(cr, y, 1, kGrid);
      text(cr, kLeft - 8, y + 4, label, 12, false, kAxisText, 1.0);
    }
  }
  horizontalLine(cr, centreY, 1, kAxisText, 0.5);
  // One column per pixel: 1400 - 84 - 28 = 1288 columns.
  const int columns = static_cast<int>(plotWidth);
  const ColumnRange inputRange = columnRanges(input, columns);
  drawEnvelope(cr, inputRange, centreY, halfHeight, 1.0, kInput, 1.0);
  // The output is drawn over the input at 0.75 alpha. The input contour follows, so it lies on top
  // of both.
  drawEnvelope(cr, columnRanges(output, columns), centreY, halfHeight, 1.0, kOutput, 0.75);
  drawContour(cr, inputRange, centreY, halfHeight, kInputOutline);
  text(cr, kLeft, kWaveTop - 9, "waveform", 13, true, kAxisText);
  legendSwatch(cr, kWidth - kRight - 170, kWaveTop - 9, kInputOutline, "input");
  legendSwatch(cr, kWidth - kRight - 80, kWaveTop - 9, kOutput, "output");

  // Gain change: a dB scale that always shows 0 and at least -6 dB.
  const double lowest = gain.measured ? gain.lowestDb : 0.0;
  const double highest = gain.measured ? gain.highestDb : 0.0;
  // Worked example: lowest -9.4 and highest 1.2 give a span of 10.6, so niceStep(10.6, 5) returns
  // 5. dbTop is max(0, ceil(0.24)·5) = 5, and dbBottom is min(-5, floor(-1.88)·5) = -10.
  const double dbStep = niceStep(std::max(6.0, std::max(highest, 0.0) - std::min(lowest, -6.0)), 5);
  const double dbTop = std::max(0.0, std::ceil(highest / dbStep) * dbStep);
  // The bottom stops at -60 dB. Deeper values are clamped to the bottom line by dbToY.
  const double dbBottom = std::min(-dbStep, std::floor(std::max(lowest, -60.0) / dbStep) * dbStep);
  auto dbToY = [&](double db) {
    // The curve is inset 8 px from the top and bottom of the gain panel.
    return kGainTop + 8 + (dbTop - std::clamp(db, dbBottom, dbTop)) / (dbTop - dbBottom) * (kGainBottom - kGainTop - 16);
  };
  for (double db = dbTop; db >= dbBottom - 1e-9; db -= dbStep) {
    const bool zero = std::fabs(db) < 1e-9;
    horizontalLine(cr, dbToY(db), 1, zero ? kAxisText : kGrid, zero ? 0.6 : 1.0);
    text(cr, kLeft - 8, dbToY(db) + 4, zero ? std::string("0 dB") : format("%+.0f dB", db), 12, false, kAxisText, 1.0);
  }
  // The curve, with gaps where the input was too quiet to measure.
  const std::size_t windows = gain.gainDb.size();
  // The window length in frames may be fractional. Window starts are computed from it by
  // multiplication, so rounding errors do not accumulate.
  const double windowFrames = gain.windowSeconds * input.sampleRate;
  auto windowX = [&](std::size_t w) {
    // Each point sits at its window's centre, capped at the input's end for a final partial
    // window.
    return timeToX(std::min((double(w) + 0.5) * windowFrames, double(input.frameCount())) / input.sampleRate);
  };
  // Each measured window is shaded between its value and 0 dB, with one fill for all windows.
  setColour(cr, kGain, 0.16);
  for (std::size_t w = 0; w < windows; ++w) {
    if (std::isnan(gain.gainDb[w])) continue;
    const double x0 = timeToX(double(w) * windowFrames / input.sampleRate);
    const double x1 = timeToX(std::min(double(w + 1) * windowFrames, double(input.frameCount())) / input.sampleRate);
    const double y = dbToY(gain.gainDb[w]);
    // Taking the absolute height lets the same rectangle work above and below 0 dB.
    cairo_rectangle(cr, x0, std::min(y, dbToY(0)), x1 - x0, std::fabs(y - dbToY(0)));
  }
  cairo_fill(cr);
  setColour(cr, kGain);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A NaN window breaks the line: the next measured window starts a new subpath with move_to.
  bool drawing = false;
  for (std::size_t w = 0; w < windows; ++w) {
    if (std::isnan(gain.gainDb[w])) {
      drawing = false;
      continue;
    }
    if (drawing) cairo_line_to(cr, windowX(w), dbToY(gain.gainDb[w]));
    else cairo_move_to(cr, windowX(w), dbToY(gain.gainDb[w]));
    drawing = true;
  }
  cairo_stroke(cr);
  text(cr, kLeft, kGainTop - 9,
       format("gain change: output vs input RMS per %.0f ms window", gain.windowSeconds * 1000), 13, true, kAxisText);

  // The flush completes any pending drawing on the surface before its pixels are written.
  cairo_surface_flush(surface.get());
  // The PNG goes to the temporary path and is committed only when cairo reports success. Otherwise
  // a RenderError names the target.
  if (cairo_surface_write_to_png(surface.get(), file.temporaryPath().c_str()) != CAIRO_STATUS_SUCCESS)
    throw RenderError("cannot write " + file.targetPath());
  file.commit();
}

}  // namespace quillmere::render
