#include "gfx/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace trellis::gfx {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

uint32_t Pack(PixelColour c) { return kOpaque | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// dst + (src - dst) * a per channel, on an opaque pixel: the result stays opaque.
uint32_t Over(uint32_t dst, PixelColour c, float a) {
  auto mix = [a](uint32_t d, uint8_t s) {
    return static_cast<uint32_t>(std::lround(static_cast<float>(d) + (static_cast<float>(s) - static_cast<float>(d)) * a));
  };
  return kOpaque | mix((dst >> 16) & 0xff, c.r) << 16 | mix((dst >> 8) & 0xff, c.g) << 8 | mix(dst & 0xff, c.b);
}

}  // namespace

bool PixelCanvas::Resize(int width, int height) noexcept {
  if (width <= 0 || height <= 0) {
    mWidth = mHeight = 0;
    return false;
  }
  try {
    mPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    mWidth = mHeight = 0;
    return false;
  }
  mWidth = width;
  mHeight = height;
  return true;
}

void PixelCanvas::Fill(PixelColour colour) noexcept {
  std::fill_n(mPixels.begin(), static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), Pack(colour));
}

void PixelCanvas::BlendRect(int x0, int y0, int x1, int y1, PixelColour colour, float alpha) noexcept {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, mWidth);
  y1 = std::min(y1, mHeight);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = &mPixels[static_cast<size_t>(y * mWidth)];
    for (int x = x0; x < x1; ++x) row[x] = alpha >= 1.0f ? Pack(colour) : Over(row[x], colour, alpha);
  }
}

void PixelCanvas::BlendColumn(int x, float y0, float y1, PixelColour colour, float alpha) noexcept {
  if (x < 0 || x >= mWidth || !(y1 > y0)) return;
  const int first = std::max(0, static_cast<int>(std::floor(y0)));
  const int last = std::min(mHeight - 1, static_cast<int>(std::ceil(y1)) - 1);
  for (int y = first; y <= last; ++y) {
    // How much of row y (from y to y + 1) the run covers.
    const float cover = std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
    if (cover > 0.0f) BlendPixel(x, y, colour, alpha * cover);
  }
}

void PixelCanvas::BlendPixel(int x, int y, PixelColour colour, float alpha) noexcept {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !(alpha > 0.0f)) return;
  uint32_t& p = mPixels[static_cast<size_t>(y * mWidth + x)];
  p = alpha >= 1.0f ? Pack(colour) : Over(p, colour, alpha);
}

}  // namespace trellis::gfx
