// A handful of characters rasterised once, at one pixel size, as coverage
// masks: text made of them is then put into a PixelCanvas without a font
// engine, a lock or an allocation. Made for short readouts (a number and its
// unit) that a small display redraws many times a second.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/PixelCanvas.h"

namespace trellis::gfx {

// Where the font comes from: the font cache the editor shares, under
// `fontID`; else the resource file `fileName`, added to the cache under that
// ID; else the system's font for `fallbackFamily`.
struct GlyphFont {
  const char* fontID;
  const char* fileName;
  const char* fallbackFamily;
};

class GlyphAtlas {
 public:
  // Rasterises `characters` with a line `lineHeightPx` high (ascender to
  // descender). Allocates, loads the font and locks the font cache, unless
  // it was last asked for these characters at this height. False when no
  // font can be had: the atlas is then empty and draws nothing.
  bool Prepare(const GlyphFont& font, const char* characters, int lineHeightPx);

  bool Ready() const noexcept { return !mGlyphs.empty(); }
  int LineHeight() const noexcept { return mLineHeight; }
  // The distance from a line's top to the baseline.
  int Ascent() const noexcept { return mAscent; }
  // Pixels from the pen's start to its end for `text`; characters the atlas
  // lacks count as nothing.
  int Measure(const char* text) const noexcept;
  // Puts `text` with its line's top at (x, top).
  void Draw(PixelCanvas& canvas, const char* text, int x, int top, PixelColour colour) const noexcept;

 private:
  struct Glyph {
    char character;
    int cellX;    // where the glyph's cell starts in the mask
    int advance;  // how far it moves the pen
  };
  const Glyph* Find(char c) const noexcept;

  std::vector<Glyph> mGlyphs;
  std::vector<uint8_t> mMask;  // coverage, mMaskWidth per row, mLineHeight + 2 * kPad rows
  int mMaskWidth = 0;
  int mLineHeight = 0;
  int mAscent = 0;
  std::vector<char> mCharacters;  // what it holds, for Prepare's check
};

}  // namespace trellis::gfx
