// A vertical film strip held as its pieces (gfx/FilmStripLayout.h) instead of
// every frame.
//
// It is drawn through a surface of the whole strip's size whose memory is only
// reserved: the frames a draw needs are composed into it first. The surface is
// then the same to cairo as the decoded strip (size, placement, resampling), so
// every drawn pixel is the same too. Composed frames stay for the next draws
// (a meter mostly moves among a few neighbouring frames) up to a small budget,
// beyond which those drawn longest ago give their memory back.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/FilmStripLayout.h"

namespace trellis::gfx {

class FilmStripImage {
 public:
  // Null when the strip at `stripPath` has no usable pieces beside it.
  static std::unique_ptr<FilmStripImage> Load(const std::string& stripPath);
  ~FilmStripImage();
  FilmStripImage(const FilmStripImage&) = delete;
  FilmStripImage& operator=(const FilmStripImage&) = delete;

  int Width() const { return mLayout.width; }
  int Height() const { return mLayout.height; }

  // The strip's surface with rows [y0, y1) (clamped to the strip) composed;
  // other rows may hold nothing meaningful. Valid until the next call. Not
  // thread-safe: the callers share one image under a lock.
  cairo_surface_t* Compose(int y0, int y1);
  // Rows [y0, y1) of the strip (clamped) composed into a small surface of
  // their own, row y0 at its top; null when the range is empty. For a
  // pixel-exact placement, where no resampling reaches beyond the rows: the
  // same pixels as the strip's surface gives, without reserving the strip's
  // frames. Its memory is reused from one call to the next, so a moving meter
  // (a new frame on most ticks) costs a copy of its rows and no page faults.
  // Valid until the next call.
  cairo_surface_t* ComposeRows(int y0, int y1);
  // Gives memory back down to the budget, the frames drawn longest ago first.
  void Trim();
  // Gives the memory of every composed frame, and of the rows surface, back.
  void ReleaseAll();
  // Frames composed at the moment.
  int ComposedFrames() const { return mComposedCount; }

 private:
  FilmStripImage(FilmStripLayout layout, cairo_surface_t* pieces, void* rows, size_t rowsBytes);
  void ComposeFrame(int frame);
  void ReleaseFrame(int frame);

  FilmStripLayout mLayout;
  cairo_surface_t* mPieces;
  void* mRows;  // reserved address space for every row of the strip
  size_t mRowsBytes;
  cairo_surface_t* mSurface;
  cairo_surface_t* mRowsSurface = nullptr;  // ComposeRows's surface
  size_t mStride;
  int mBudgetFrames;
  std::vector<uint64_t> mLastUse;  // per frame; 0: not composed
  uint64_t mUseCounter = 0;
  int mComposedCount = 0;
};

}  // namespace trellis::gfx
