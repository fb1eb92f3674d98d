#include "plugin/GainReductionPicture.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

using trellis::gfx::PixelColour;
using trellis::gfx::PixelColourOf;

// The editor's meter windows: a near-black window, unlit segments for the
// grid, the burnt-orange accent for the reduction and the amber of lit
// segments for its edge, cream digits, the soft ink of scales (ArtPalette in
// the artwork tool).
constexpr PixelColour kWindow = PixelColourOf(0x171514);
constexpr PixelColour kGrid = PixelColourOf(0x3b3430);
constexpr PixelColour kReduction = PixelColourOf(0xe0662a);
constexpr PixelColour kEdge = PixelColourOf(0xf3a53c);
constexpr PixelColour kDigits = PixelColourOf(0xf4efe6);
constexpr PixelColour kDigitsAtRest = PixelColourOf(0xa89f95);
constexpr PixelColour kGridLabels = PixelColourOf(0x6d655e);
constexpr float kReductionAlpha = 0.45f;
constexpr float kEdgeWidthPx = 1.25f;

// The editor's typeface, from the module's resources (the font cache the
// editor shares), or the system's sans-serif face.
constexpr trellis::gfx::GlyphFont kFont = {"Roboto-Regular", "Roboto-Regular.ttf", "sans-serif"};
constexpr const char* kReadoutCharacters = "0123456789.- dB";

// The grid's depth: the first that holds the deepest reduction in view,
// with a line every stepDb.
struct Scale {
  double rangeDb, stepDb;
};
constexpr Scale kScales[] = {{6.0, 2.0}, {12.0, 3.0}, {24.0, 6.0}, {48.0, 12.0}};

const Scale& ScaleFor(double deepestDb) {
  for (const Scale& s : kScales)
    if (-deepestDb <= s.rangeDb) return s;
  return kScales[std::size(kScales) - 1];
}

// "-6.2", or "0.0" for no reduction, into `out` (at least 12 characters);
// by hand, so that nothing in the drawing can allocate.
void FormatTenths(double reductionDb, char* out) {
  const long tenths = std::min(9999L, std::lround(std::max(0.0, -reductionDb) * 10.0));
  char digits[8];
  int n = 0;
  long v = tenths;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 || n < 2);
  int k = 0;
  if (tenths > 0) out[k++] = '-';
  for (int i = n - 1; i >= 1; --i) out[k++] = digits[i];
  out[k++] = '.';
  out[k++] = digits[0];
  out[k] = '\0';
}

// "-12" for a grid line's depth.
void FormatWhole(double db, char* out) {
  const long v = std::min(999L, std::lround(std::fabs(db)));
  int k = 0;
  if (v > 0 && db < 0) out[k++] = '-';
  if (v >= 100) out[k++] = static_cast<char>('0' + v / 100);
  if (v >= 10) out[k++] = static_cast<char>('0' + v / 10 % 10);
  out[k++] = static_cast<char>('0' + v % 10);
  out[k] = '\0';
}

}  // namespace

double GainReductionPicture::GatherColumns(const GainReductionHistory& history, double sampleRate) noexcept {
  const int width = mCanvas.Width();
  std::fill(mColumnDb.begin(), mColumnDb.end(), 0.0f);
  const double framesPerColumn = kSpanSeconds * sampleRate / width;
  const double reach = framesPerColumn * width;
  double newestDb = 0.0;
  bool newest = true;
  double back = 0.0;  // frames from now to the newer end of the entry
  history.VisitNewestFirst([&](uint32_t frames, double db) {
    if (newest) newestDb = db;
    newest = false;
    const double start = back;
    back += frames;
    // Column k from the right covers frames [k, k + 1) * framesPerColumn back.
    const int first = static_cast<int>(start / framesPerColumn);
    const int last = std::min(width - 1, static_cast<int>((back - 0.5) / framesPerColumn));
    for (int k = first; k <= last; ++k) {
      float& column = mColumnDb[static_cast<size_t>(width - 1 - k)];
      column = std::min(column, static_cast<float>(db));
    }
    return back < reach;
  });
  return newestDb;
}

const trellis::StripPicture* GainReductionPicture::Render(const GainReductionHistory& history, double sampleRate,
                                                          uint32_t width, uint32_t maxHeight) noexcept {
  if (width < static_cast<uint32_t>(kMinWidthPx) || maxHeight < static_cast<uint32_t>(kMinHeightPx)) return nullptr;
  const int w = static_cast<int>(std::min<uint32_t>(width, kMaxWidthPx));
  const int h = std::min(static_cast<int>(std::min<uint32_t>(maxHeight, kMaxHeightPx)), std::max(kMinHeightPx, w / 2));
  if (!mCanvas.Resize(w, h)) return nullptr;
  try {
    mColumnDb.resize(static_cast<size_t>(w));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Before the first activation the history is empty; any rate places nothing.
  const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
  const double currentDb = GatherColumns(history, rate);
  const double deepestDb = *std::min_element(mColumnDb.begin(), mColumnDb.end());
  const Scale& scale = ScaleFor(deepestDb);

  mCanvas.Fill(kWindow);
  for (double d = scale.stepDb; d < scale.rangeDb - 1e-9; d += scale.stepDb) {
    const int y = static_cast<int>(std::lround(d / scale.rangeDb * h));
    mCanvas.BlendRect(0, y, w, y + 1, kGrid, 1.0f);
  }
  PrepareGlyphs();
  // Each column hangs from the top down to its reduction; its lower edge is
  // a line, joined to the neighbour's by a vertical stroke where they differ.
  float previousY = 0.0f;
  for (int x = 0; x < w; ++x) {
    const float db = mColumnDb[static_cast<size_t>(x)];
    const float depth = static_cast<float>(-db / scale.rangeDb * h);
    const float y = -db > kVisibleDb ? std::min(static_cast<float>(h), depth) : 0.0f;
    mCanvas.BlendColumn(x, 0.0f, y, kReduction, kReductionAlpha);
    const float from = x == 0 ? y : previousY;
    mCanvas.BlendColumn(x, std::min(y, from) - kEdgeWidthPx, std::max(y, from), kEdge, 1.0f);
    previousY = y;
  }
  DrawGridLabels(scale.rangeDb, scale.stepDb);
  DrawReadout(currentDb);

  mPicture = {mCanvas.Data(), mCanvas.Width(), mCanvas.Height(), mCanvas.StrideBytes()};
  return &mPicture;
}

void GainReductionPicture::PrepareGlyphs() noexcept {
  // About a seventh of the picture's height, readable at the smallest strips.
  const int lineHeight = std::clamp(static_cast<int>(std::lround(mCanvas.Height() * 0.15)), 9, 15);
  try {
    mGlyphs.Prepare(kFont, kReadoutCharacters, lineHeight);
  } catch (const std::bad_alloc&) {
  }
}

void GainReductionPicture::DrawGridLabels(double rangeDb, double stepDb) noexcept {
  const int h = mCanvas.Height();
  const double spacingPx = stepDb / rangeDb * h;
  if (!mGlyphs.Ready() || spacingPx < mGlyphs.LineHeight() + 2) return;
  // The depth of each line, just under it at the left edge.
  for (double d = stepDb; d < rangeDb - 1e-9; d += stepDb) {
    char text[16];
    FormatWhole(-d, text);
    const int y = static_cast<int>(std::lround(d / rangeDb * h));
    mGlyphs.Draw(mCanvas, text, 2, y + 1, kGridLabels);
  }
}

void GainReductionPicture::DrawReadout(double reductionDb) noexcept {
  const int w = mCanvas.Width(), h = mCanvas.Height();
  if (!mGlyphs.Ready()) return;
  const int lineHeight = mGlyphs.LineHeight();
  char text[16];
  FormatTenths(reductionDb, text);
  const int number = mGlyphs.Measure(text);
  const int unit = mGlyphs.Measure(" dB");
  const int padX = 3, padY = 1, margin = 2;
  const int boxHeight = lineHeight + 2 * padY;
  if (boxHeight + 2 * margin > h) return;
  int textWidth = number + unit;
  if (textWidth + 2 * (padX + margin) > w) {
    textWidth = number;
    if (textWidth + 2 * (padX + margin) > w) return;
  } else {
    char* end = text;
    while (*end) ++end;
    end[0] = ' ', end[1] = 'd', end[2] = 'B', end[3] = '\0';
  }
  // Bottom right, under the newest reduction, on a backing of the window's
  // colour so the curve behind it does not cross the digits.
  const int x1 = w - margin, x0 = x1 - textWidth - 2 * padX;
  const int y1 = h - margin, y0 = y1 - boxHeight;
  mCanvas.BlendRect(x0, y0, x1, y1, kWindow, 0.8f);
  const bool atRest = -reductionDb <= kVisibleDb;
  mGlyphs.Draw(mCanvas, text, x0 + padX, y0 + padY, atRest ? kDigitsAtRest : kDigits);
}

bool GainReductionPicture::Changed(const GainReductionHistory& history, uint32_t frames, double sampleRate) noexcept {
  bool reduced = false;
  double back = 0.0;
  history.VisitNewestFirst([&](uint32_t entryFrames, double db) {
    reduced = -db > kVisibleDb;
    back += entryFrames;
    return !reduced && back < frames;
  });
  if (reduced)
    mFramesWithoutReduction = 0;
  else if (mFramesWithoutReduction < kNeverReduced)
    mFramesWithoutReduction += frames;
  // Until the last reduction has scrolled out of the picture, and once more.
  return static_cast<double>(mFramesWithoutReduction) <= kSpanSeconds * sampleRate + frames;
}
