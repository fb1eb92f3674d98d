// A small opaque picture in cairo's ARGB32 layout (one native-endian 32-bit
// word per pixel, alpha in the top byte, colours premultiplied: trivially so,
// since every pixel is opaque), with the few operations a strip-sized display
// needs. The drawing is plain loops over the pixels: once the canvas has its
// size, drawing neither allocates nor locks, and it is cheap enough for a
// host's GUI thread to call many times a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trellis::gfx {

struct PixelColour {
  uint8_t r, g, b;
};

constexpr PixelColour PixelColourOf(uint32_t rgbHex) {
  return {static_cast<uint8_t>(rgbHex >> 16), static_cast<uint8_t>(rgbHex >> 8), static_cast<uint8_t>(rgbHex)};
}

class PixelCanvas {
 public:
  // Allocates only when the canvas grows past every size it had before.
  // False (and an empty canvas) when the memory cannot be had.
  bool Resize(int width, int height) noexcept;

  int Width() const noexcept { return mWidth; }
  int Height() const noexcept { return mHeight; }
  int StrideBytes() const noexcept { return mWidth * 4; }
  const uint8_t* Data() const noexcept { return reinterpret_cast<const uint8_t*>(mPixels.data()); }
  uint32_t Pixel(int x, int y) const noexcept { return mPixels[static_cast<size_t>(y * mWidth + x)]; }

  void Fill(PixelColour colour) noexcept;
  // Covers [x0, x1) x [y0, y1), clipped, with `alpha` of the colour.
  void BlendRect(int x0, int y0, int x1, int y1, PixelColour colour, float alpha) noexcept;
  // Column x from y0 to y1 (fractions of a pixel count by how much of each
  // row they cover): a vertical run with soft ends.
  void BlendColumn(int x, float y0, float y1, PixelColour colour, float alpha) noexcept;
  void BlendPixel(int x, int y, PixelColour colour, float alpha) noexcept;

 private:
  std::vector<uint32_t> mPixels;
  int mWidth = 0, mHeight = 0;
};

}  // namespace trellis::gfx
