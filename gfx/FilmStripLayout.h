// How a vertical film strip is put together from a small pieces picture.
//
// Most frames of a strip whose frames show one picture lit to different extents
// (a meter's bar, a fader's fill) are, column by column, either the first frame
// or the last one; only a few columns per frame (the partly lit segment, the
// fader's cap) are their own. The artwork tool stores the first and the last
// frame and those few columns in a pieces picture, and for every frame the spans
// of columns it copies from there. The loader then holds the pieces instead of
// the whole strip and composes any rows of the strip on demand, pixel for pixel.
//
// Text form, one line each ("#" lines are ignored):
//   vantor-film-strip 1
//   strip <width> <height> <frames>
//   pieces <width> <height>
//   frame <index> <x0> <x1> <sx> <sy> [<x0> <x1> <sx> <sy> ...]
// Each quadruple copies columns [x0, x1) of every row r of the frame from the
// pieces at (sx + column - x0, sy + r). Every frame's spans cover [0, width)
// in order, without gaps or overlaps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trellis::gfx {

struct FilmStripLayout {
  struct Span {
    int x0 = 0, x1 = 0;  // columns of the frame
    int sx = 0, sy = 0;  // top-left of their source in the pieces
  };

  int width = 0, height = 0, frames = 0;
  int piecesWidth = 0, piecesHeight = 0;
  std::vector<std::vector<Span>> spans;  // per frame

  int FrameHeight() const { return frames > 0 ? height / frames : 0; }

  std::string Serialize() const;
  // Nothing when the text is malformed or describes an inconsistent layout
  // (spans that do not tile a frame, sources outside the pieces).
  static std::optional<FilmStripLayout> Parse(std::string_view text);
};

// The companion files of a strip "<base>.png": "<base>.strip" and "<base>.strip.png".
std::string FilmStripLayoutPath(const std::string& stripPath);
std::string FilmStripPiecesPath(const std::string& stripPath);

}  // namespace trellis::gfx
