// Loading a strip's pieces, and composing rows into reserved memory.
#include "gfx/FilmStripImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gfx/PngDecoder.h"

namespace trellis::gfx {

// Reads the layout text beside the strip and decodes the pieces PNG; an unreadable or unparsable
// layout, a failed decode, a format other than ARGB32 or a size other than the layout's pieces
// size gives null, with the decoded surface destroyed.
std::unique_ptr<FilmStripImage> FilmStripImage::Load(const std::string& stripPath) {
  std::ifstream file(FilmStripLayoutPath(stripPath), std::ios::binary);
  if (!file) return nullptr;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::optional<FilmStripLayout> layout = FilmStripLayout::Parse(text);
  if (!layout) return nullptr;
  cairo_surface_t* pieces = DecodePngFile(FilmStripPiecesPath(stripPath).c_str());
  if (cairo_surface_status(pieces) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(pieces) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_width(pieces) != layout->piecesWidth ||
      cairo_image_surface_get_height(pieces) != layout->piecesHeight) {
    cairo_surface_destroy(pieces);
    return nullptr;
  }
  // Address space only: pages take memory when a row is composed into them.
  const size_t bytes = size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, layout->width)) *
                       size_t(layout->height);
  // A private anonymous mapping reads as zeros until written, so rows of frames never composed
  // stay transparent; MAP_NORESERVE sets no swap aside for the whole strip.
  void* rows = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (rows == MAP_FAILED) {
    cairo_surface_destroy(pieces);
    return nullptr;
  }
  return std::unique_ptr<FilmStripImage>(new FilmStripImage(std::move(*layout), pieces, rows, bytes));
}

namespace {
// Composed frames kept per strip: at least this many bytes' worth, and at
// least this many frames.
constexpr size_t kBudgetBytes = size_t(1) << 20;
constexpr int kBudgetMinFrames = 6;

size_t PageSize() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}
}  // namespace

FilmStripImage::FilmStripImage(FilmStripLayout layout, cairo_surface_t* pieces, void* rows, size_t rowsBytes)
    : mLayout(std::move(layout)),
      mPieces(pieces),
      mRows(rows),
      mRowsBytes(rowsBytes),
      mStride(size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, mLayout.width))),
      mLastUse(size_t(mLayout.frames), 0) {
  // The surface draws straight from the mapping without owning it, so the destructor destroys it
  // before munmap.
  mSurface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(mRows), CAIRO_FORMAT_ARGB32,
                                                 mLayout.width, mLayout.height, int(mStride));
  const size_t frameBytes = std::max<size_t>(1, mStride * size_t(mLayout.FrameHeight()));
  // For a 200-pixel-wide strip (stride 800) with 100-row frames, a frame is 80,000 bytes and the
  // budget is 1 MiB / 80,000 = 13 frames; frames of 174,763 bytes or more fall back to the minimum
  // of 6.
  mBudgetFrames = std::max(kBudgetMinFrames, int(kBudgetBytes / frameBytes));
}

FilmStripImage::~FilmStripImage() {
  if (mRowsSurface) cairo_surface_destroy(mRowsSurface);
  cairo_surface_destroy(mSurface);
  munmap(mRows, mRowsBytes);
  cairo_surface_destroy(mPieces);
}

cairo_surface_t* FilmStripImage::Compose(int y0, int y1) {
  y0 = std::clamp(y0, 0, mLayout.height);
  y1 = std::clamp(y1, y0, mLayout.height);
  if (y1 == y0) return mSurface;
  const int frameHeight = mLayout.FrameHeight();
  // y1 is exclusive: rows 150 to 200 with 100-row frames cover frame 1 only, not frame 2.
  const int first = y0 / frameHeight, last = (y1 - 1) / frameHeight;
  bool composed = false;
  for (int frame = first; frame <= last; ++frame) {
    // A stamp of 0 marks a frame whose rows are not composed, or were released.
    if (mLastUse[size_t(frame)] == 0) {
      ComposeFrame(frame);
      composed = true;
    }
  }
  // Marked used after composing: a frame composed here may have been released
  // with a neighbour's shared page and composed again.
  for (int frame = first; frame <= last; ++frame) mLastUse[size_t(frame)] = ++mUseCounter;
  // Cairo learns of direct writes to the mapping only when some were made.
  if (composed) cairo_surface_mark_dirty(mSurface);
  return mSurface;
}

// Writes rows y0..y1 into a separate image surface, row y0 at its top, without touching the
// mapping or the use stamps; that surface is reused while tall enough and replaced by a taller one
// otherwise.
cairo_surface_t* FilmStripImage::ComposeRows(int y0, int y1) {
  y0 = std::clamp(y0, 0, mLayout.height);
  y1 = std::clamp(y1, y0, mLayout.height);
  const int frameHeight = mLayout.FrameHeight();
  if (y1 == y0 || frameHeight <= 0) return nullptr;
  if (!mRowsSurface || cairo_image_surface_get_height(mRowsSurface) < y1 - y0) {
    if (mRowsSurface) cairo_surface_destroy(mRowsSurface);
    mRowsSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mLayout.width, y1 - y0);
    if (cairo_surface_status(mRowsSurface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(mRowsSurface);
      mRowsSurface = nullptr;
      return nullptr;
    }
  }
  // Cairo requires a flush before its pixels are written directly, and mark_dirty after.
  cairo_surface_flush(mRowsSurface);
  uint8_t* out = cairo_image_surface_get_data(mRowsSurface);
  const size_t outStride = size_t(cairo_image_surface_get_stride(mRowsSurface));
  const uint8_t* in = cairo_image_surface_get_data(mPieces);
  const size_t inStride = size_t(cairo_image_surface_get_stride(mPieces));
  for (int y = y0; y < y1; ++y) {
    // With 100-row frames, y = 250 is row 50 of frame 2; each span copies x1 - x0 pixels of 4
    // bytes from the pieces at (sx, sy + row) to column x0, and pixels outside every span are not
    // written.
    const int frame = y / frameHeight, row = y % frameHeight;
    uint8_t* target = out + size_t(y - y0) * outStride;
    for (const FilmStripLayout::Span& span : mLayout.spans[size_t(frame)]) {
      std::memcpy(target + size_t(span.x0) * 4, in + size_t(span.sy + row) * inStride + size_t(span.sx) * 4,
                  size_t(span.x1 - span.x0) * 4);
    }
  }
  cairo_surface_mark_dirty(mRowsSurface);
  return mRowsSurface;
}

void FilmStripImage::ComposeFrame(int frame) {
  uint8_t* out = static_cast<uint8_t*>(mRows);
  const uint8_t* in = cairo_image_surface_get_data(mPieces);
  const size_t inStride = size_t(cairo_image_surface_get_stride(mPieces));
  const int frameHeight = mLayout.FrameHeight();
  for (int row = 0; row < frameHeight; ++row) {
    uint8_t* target = out + size_t(frame * frameHeight + row) * mStride;
    for (const FilmStripLayout::Span& span : mLayout.spans[size_t(frame)]) {
      std::memcpy(target + size_t(span.x0) * 4, in + size_t(span.sy + row) * inStride + size_t(span.sx) * 4,
                  size_t(span.x1 - span.x0) * 4);
    }
  }
  mLastUse[size_t(frame)] = ++mUseCounter;
  ++mComposedCount;
}

void FilmStripImage::ReleaseFrame(int frame) {
  // Whole pages: a page shared with a neighbouring frame takes that frame's
  // rows with it, so the neighbour counts as released too.
  const int frameHeight = mLayout.FrameHeight();
  // With stride 800, 100-row frames and 4096-byte pages, frame 1 spans bytes 80,000 to 160,000,
  // rounded out to 77,824 and 163,840, which is rows 97 to 204, so frames 0 to 2 all count as
  // released.
  const size_t begin = size_t(frame * frameHeight) * mStride / PageSize() * PageSize();
  const size_t end = std::min(mRowsBytes, (size_t((frame + 1) * frameHeight) * mStride + PageSize() - 1) /
                                              PageSize() * PageSize());
  // After MADV_DONTNEED the private anonymous pages read as zeros again and their memory goes back
  // to the system.
  madvise(static_cast<char*>(mRows) + begin, end - begin, MADV_DONTNEED);
  const int firstTouched = int(begin / mStride) / frameHeight;
  const int lastTouched = std::min(mLayout.frames - 1, int((end - 1) / mStride) / frameHeight);
  for (int f = firstTouched; f <= lastTouched; ++f) {
    // Only frames still stamped lower the count, so it keeps matching the number of nonzero
    // stamps.
    if (mLastUse[size_t(f)] != 0) {
      mLastUse[size_t(f)] = 0;
      --mComposedCount;
    }
  }
}

// Releases the frame with the oldest stamp until no more than the budget remain; neighbours
// released with it can take the count below the budget.
void FilmStripImage::Trim() {
  while (mComposedCount > mBudgetFrames) {
    int oldest = -1;
    for (int f = 0; f < mLayout.frames; ++f) {
      if (mLastUse[size_t(f)] != 0 && (oldest < 0 || mLastUse[size_t(f)] < mLastUse[size_t(oldest)])) oldest = f;
    }
    if (oldest < 0) break;
    ReleaseFrame(oldest);
  }
}

void FilmStripImage::ReleaseAll() {
  if (mRowsSurface) cairo_surface_destroy(mRowsSurface);
  mRowsSurface = nullptr;
  // With nothing composed the whole-range madvise is skipped; the rows surface is dropped either
  // way.
  if (mComposedCount == 0) return;
  madvise(mRows, mRowsBytes, MADV_DONTNEED);
  std::fill(mLastUse.begin(), mLastUse.end(), 0);
  mComposedCount = 0;
}

}  // namespace trellis::gfx
