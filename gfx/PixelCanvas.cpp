/*
 * Software drawing into one packed 32-bit word per pixel, kept opaque throughout. Resize sets
 * mWidth and mHeight, and every other operation clips to them, so a canvas whose Resize failed
 * draws nothing. Every blend packs the colour, turns alpha into 256ths with Weight and mixes with
 * Over. BlendColumn spreads a fractional span over its end rows.
 */
#include "gfx/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace trellis::gfx {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

uint32_t Pack(PixelColour c) { return kOpaque | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// src * a + dst * (1 - a) on an opaque pixel, with a in 256ths: red and blue
// in one multiply, green in another (the halves cannot carry into each
// other). The result stays opaque.
uint32_t Over(uint32_t dst, uint32_t src, uint32_t a256) {
  const uint32_t keep = 256 - a256;
  // Each channel times at most 256 stays within its 16-bit half, so red cannot spill into alpha.
  // The masks drop the fractional bits that the shift moves into the neighbouring byte. Example:
  // a256 128, src red 255, dst red 0 gives 127.
  const uint32_t rb = ((src & 0xff00ffu) * a256 + (dst & 0xff00ffu) * keep) >> 8;
  const uint32_t g = ((src & 0x00ff00u) * a256 + (dst & 0x00ff00u) * keep) >> 8;
  return kOpaque | (rb & 0xff00ffu) | (g & 0x00ff00u);
}

// 1.0 gives 256, so Over's keep is 0 and the source replaces the pixel; 0.5 gives 128.
uint32_t Weight(float alpha) { return static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 256.0f + 0.5f); }

}  // namespace

// On a non-positive size or a failed allocation, width and height become 0, so every draw call
// does nothing.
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
  const uint32_t src = Pack(colour), a = Weight(alpha);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = &mPixels[static_cast<size_t>(y * mWidth)];
    for (int x = x0; x < x1; ++x) row[x] = Over(row[x], src, a);
  }
}

void PixelCanvas::BlendColumn(int x, float y0, float y1, PixelColour colour, float alpha) noexcept {
  // The negated comparison also rejects NaN ends.
  if (x < 0 || x >= mWidth || !(y1 > y0)) return;
  y0 = std::max(y0, 0.0f);
  y1 = std::min(y1, static_cast<float>(mHeight));
  if (!(y1 > y0)) return;
  const uint32_t src = Pack(colour);
  uint32_t* column = &mPixels[static_cast<size_t>(x)];
  const size_t stride = static_cast<size_t>(mWidth);
  // Example: y0 2.25, y1 4.5, alpha 1. Top is 2 and bottom is 4. Row 2 gets weight 192, row 3 gets
  // 256 and row 4 gets 128.
  const int top = static_cast<int>(std::floor(y0)), bottom = static_cast<int>(std::floor(y1));
  if (top == bottom) {
    column[top * stride] = Over(column[top * stride], src, Weight(alpha * (y1 - y0)));
    return;
  }
  // A partial row at each end, whole rows between.
  column[top * stride] = Over(column[top * stride], src, Weight(alpha * (static_cast<float>(top + 1) - y0)));
  const uint32_t whole = Weight(alpha);
  for (int y = top + 1; y < bottom; ++y) column[y * stride] = Over(column[y * stride], src, whole);
  // After clipping, y1 can equal mHeight, which makes bottom one row past the canvas.
  if (bottom < mHeight)
    column[bottom * stride] = Over(column[bottom * stride], src, Weight(alpha * (y1 - static_cast<float>(bottom))));
}

void PixelCanvas::BlendPixel(int x, int y, PixelColour colour, float alpha) noexcept {
  // Zero, negative or NaN alpha would change nothing, so it returns early.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !(alpha > 0.0f)) return;
  uint32_t& p = mPixels[static_cast<size_t>(y * mWidth + x)];
  p = Over(p, Pack(colour), Weight(alpha));
}

}  // namespace trellis::gfx
