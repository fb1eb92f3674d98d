// The picture of the recent gain reduction a host shows in its mixer strip:
// the last seconds of reduction hanging from the top edge, scrolling right to
// left, on a dB grid whose depth follows the deepest reduction shown (its
// lines labelled where there is room), with the current reduction as a
// number where it fits. Drawn in the colours of
// the editor's meter windows from the history the audio thread keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/GlyphAtlas.h"
#include "gfx/PixelCanvas.h"
#include "plugin/GainReductionHistory.h"
#include "trellis/StripPicture.h"

class GainReductionPicture {
 public:
  // How far back the picture reaches, at any width.
  static constexpr double kSpanSeconds = 4.0;
  // Reduction shallower than this draws nothing and reads 0.0.
  static constexpr double kVisibleDb = 0.05;
  // Sizes it draws at: narrower or lower asks get no picture; wider or higher
  // ones get a picture of the largest size.
  static constexpr int kMinWidthPx = 16, kMaxWidthPx = 1024;
  static constexpr int kMinHeightPx = 8, kMaxHeightPx = 512;

  // Host's drawing thread: a picture `width` wide, half as high (no higher
  // than `maxHeight`), valid until the next call; null below the smallest
  // size. Allocates only at the first call at a size.
  const trellis::StripPicture* Render(const GainReductionHistory& history, double sampleRate, uint32_t width,
                                      uint32_t maxHeight) noexcept;

  // Audio thread: whether the picture changed in the last `frames` frames,
  // i.e. some reduction is still in view (it scrolls).
  bool Changed(const GainReductionHistory& history, uint32_t frames, double sampleRate) noexcept;

 private:
  // The deepest reduction of each column, oldest on the left; returns the newest entry's.
  double GatherColumns(const GainReductionHistory& history, double sampleRate) noexcept;
  // The glyphs for the picture's height (allocates at a new height only).
  void PrepareGlyphs() noexcept;
  void DrawGridLabels(double rangeDb, double stepDb) noexcept;
  void DrawReadout(double reductionDb) noexcept;

  trellis::gfx::PixelCanvas mCanvas;
  trellis::gfx::GlyphAtlas mGlyphs;
  std::vector<float> mColumnDb;
  trellis::StripPicture mPicture;

  // audio thread: frames since reduction was last in the newest entries,
  // starting as if it never was (a fresh instance asks for no drawing)
  static constexpr uint64_t kNeverReduced = uint64_t{1} << 62;
  uint64_t mFramesWithoutReduction = kNeverReduced;
};
