// Reading and writing the film-strip layout text.
#include "gfx/FilmStripLayout.h"

#include <sstream>

namespace trellis::gfx {

namespace {
// The header line must carry this exact text and version; Parse rejects any other version.
constexpr std::string_view kMagic = "vantor-film-strip";
constexpr int kVersion = 1;
// Far beyond any artwork; keeps a corrupt file from asking for absurd memory.
constexpr int kMaxDimension = 1 << 16;

// Drops a trailing ".png" only when something comes before it, so "a.png" gives "a", while ".png"
// itself and "a.jpg" come back unchanged.
std::string StripExtension(const std::string& path) {
  constexpr std::string_view png = ".png";
  if (path.size() > png.size() && path.compare(path.size() - png.size(), png.size(), png) == 0) {
    return path.substr(0, path.size() - png.size());
  }
  return path;
}

// Checks what the parser cannot check line by line: positive sizes within the caps, a height that
// divides into whole frames, one span list per frame, and spans that tile each frame from the left
// with their sources inside the pieces. Example: width 10 with spans (0,4) and (4,10) passes;
// (0,4) then (5,10) fails at the gap, since x0 5 differs from next 4.
bool Consistent(const FilmStripLayout& layout) {
  if (layout.width <= 0 || layout.height <= 0 || layout.frames <= 0 || layout.width > kMaxDimension ||
      layout.height > kMaxDimension * 16 || layout.height % layout.frames != 0 || layout.piecesWidth <= 0 ||
      layout.piecesHeight <= 0 || layout.piecesWidth > kMaxDimension || layout.piecesHeight > kMaxDimension * 16 ||
      int(layout.spans.size()) != layout.frames) {
    return false;
  }
  const int frameHeight = layout.FrameHeight();
  for (const auto& frame : layout.spans) {
    int next = 0;
    for (const FilmStripLayout::Span& span : frame) {
      // Every row of the frame is copied from the source, so the source must fit the span's width
      // from sx and a whole frame's height from sy.
      if (span.x0 != next || span.x1 <= span.x0 || span.sx < 0 || span.sy < 0 ||
          span.sx + (span.x1 - span.x0) > layout.piecesWidth || span.sy + frameHeight > layout.piecesHeight) {
        return false;
      }
      next = span.x1;
    }
    // A frame whose spans stop short of the width is rejected, and so is one with no spans at all,
    // because next stays 0.
    if (next != layout.width) return false;
  }
  return true;
}
}  // namespace

// Writes the header, strip and pieces lines, then one frame line per span list with its quadruples
// in order, which is the form Parse reads.
std::string FilmStripLayout::Serialize() const {
  std::ostringstream out;
  out << kMagic << ' ' << kVersion << '\n';
  out << "strip " << width << ' ' << height << ' ' << frames << '\n';
  out << "pieces " << piecesWidth << ' ' << piecesHeight << '\n';
  for (size_t f = 0; f < spans.size(); ++f) {
    out << "frame " << f;
    for (const Span& span : spans[f]) out << ' ' << span.x0 << ' ' << span.x1 << ' ' << span.sx << ' ' << span.sy;
    out << '\n';
  }
  return out.str();
}

std::optional<FilmStripLayout> FilmStripLayout::Parse(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  FilmStripLayout layout;
  bool sawMagic = false, sawStrip = false, sawPieces = false;
  // Lines may come in any order, except that frame lines need an earlier strip line.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == kMagic) {
      int version = 0;
      if (!(words >> version) || version != kVersion) return std::nullopt;
      sawMagic = true;
    } else if (key == "strip") {
      // The frame count is capped here because it sizes the span lists next; the other sizes are
      // only checked in Consistent.
      if (!(words >> layout.width >> layout.height >> layout.frames) || layout.frames <= 0 ||
          layout.frames > kMaxDimension) {
        return std::nullopt;
      }
      // Every frame starts with no spans, which is what marks its index as not yet seen.
      layout.spans.assign(size_t(layout.frames), {});
      sawStrip = true;
    } else if (key == "pieces") {
      if (!(words >> layout.piecesWidth >> layout.piecesHeight)) return std::nullopt;
      sawPieces = true;
    } else if (key == "frame") {
      int index = -1;
      if (!sawStrip || !(words >> index) || index < 0 || index >= layout.frames ||
          !layout.spans[size_t(index)].empty()) {
        return std::nullopt;
      }
      Span span;
      // Reads quadruples until the line ends; a last group of fewer than four numbers fails.
      while (words >> span.x0) {
        if (!(words >> span.x1 >> span.sx >> span.sy)) return std::nullopt;
        layout.spans[size_t(index)].push_back(span);
      }
      // eof is reached only when every word was read as a number, so a trailing non-numeric word
      // rejects the line.
      if (!words.eof()) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!sawMagic || !sawStrip || !sawPieces || !Consistent(layout)) return std::nullopt;
  return layout;
}

// Example: "knob.png" gives "knob.strip" here and "knob.strip.png" below.
std::string FilmStripLayoutPath(const std::string& stripPath) { return StripExtension(stripPath) + ".strip"; }

std::string FilmStripPiecesPath(const std::string& stripPath) { return StripExtension(stripPath) + ".strip.png"; }

}  // namespace trellis::gfx
