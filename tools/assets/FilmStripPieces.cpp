// Column by column, each frame keeps the source it had in the column before
// while that source still matches (so backgrounds do not cut spans), else takes
// the first frame, the last frame, or a piece of its own. Pieces are packed on
// shelves one frame high below the two whole frames.
#include "tools/assets/FilmStripPieces.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quillmere::art {

namespace {

using trellis::gfx::FilmStripLayout;

// Frame f's row r is strip row f * frameHeight + r; stride is the surface's bytes per row.
struct Pixels {
    const uint8_t* data;
    int stride;
    int frameHeight;

    const uint32_t* at(int frame, int row, int x) const
    {
        return reinterpret_cast<const uint32_t*>(data + size_t(frame * frameHeight + row) * size_t(stride)) + x;
    }
    // True only when every row of column x is identical in both frames.
    bool sameColumn(int frameA, int frameB, int x) const
    {
        for (int row = 0; row < frameHeight; ++row)
            if (*at(frameA, row, x) != *at(frameB, row, x))
                return false;
        return true;
    }
};

enum class Source { First, Last, Own };

} // namespace

std::optional<FilmStripPieces> splitFilmStrip(cairo_surface_t* strip, int frames)
{
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(strip);
    const int width = cairo_image_surface_get_width(strip);
    const int height = cairo_image_surface_get_height(strip);
    // Fewer than three frames leaves nothing between the first and the last; the height must split
    // evenly into frames.
    if (frames < 3 || height % frames != 0)
        return std::nullopt;
    const Pixels pixels{cairo_image_surface_get_data(strip), cairo_image_surface_get_stride(strip), height / frames};
    const int frameHeight = pixels.frameHeight;
    const int last = frames - 1;

    FilmStripLayout layout;
    layout.width = width;
    layout.height = height;
    layout.frames = frames;
    layout.piecesWidth = width;
    layout.spans.resize(size_t(frames));

    struct Own {
        int frame, x0, x1, sx, sy;
    };
    std::vector<Own> owns;
    // The first two frame heights of the pieces hold the whole first and last frames, so own
    // pieces start one shelf below.
    int shelfY = 2 * frameHeight, shelfX = 0;
    for (int f = 0; f < frames; ++f) {
        std::vector<Source> sources(static_cast<size_t>(width));
        // Frame 0 then takes First in every column and the last frame takes Last in every column.
        Source previous = f == last ? Source::Last : Source::First;
        for (int x = 0; x < width; ++x) {
            const bool first = f == 0 || pixels.sameColumn(f, 0, x);
            const bool lastToo = f == last || pixels.sameColumn(f, last, x);
            Source chosen = first ? Source::First : lastToo ? Source::Last : Source::Own;
            if ((previous == Source::First && first) || (previous == Source::Last && lastToo))
                chosen = previous;
            sources[size_t(x)] = previous = chosen;
        }
        // Runs of one source merge into a span; First reads row 0 at the same x, Last one frame
        // lower.
        for (int x0 = 0; x0 < width;) {
            int x1 = x0 + 1;
            while (x1 < width && sources[size_t(x1)] == sources[size_t(x0)])
                ++x1;
            FilmStripLayout::Span span{x0, x1, x0, 0};
            switch (sources[size_t(x0)]) {
            case Source::First: break;
            case Source::Last: span.sy = frameHeight; break;
            case Source::Own:
                // A piece that would overrun the width opens a new shelf; any piece is at most
                // width wide, so it fits there.
                if (shelfX + (x1 - x0) > width) {
                    shelfX = 0;
                    shelfY += frameHeight;
                }
                span.sx = shelfX;
                span.sy = shelfY;
                shelfX += x1 - x0;
                owns.push_back({f, x0, x1, span.sx, span.sy});
                break;
            }
            layout.spans[size_t(f)].push_back(span);
            x0 = x1;
        }
    }
    // The partly filled last shelf still counts a full frame height. Example: 100 frames of 30
    // rows allow at most 1500 rows of pieces.
    layout.piecesHeight = shelfY + (shelfX > 0 ? frameHeight : 0);
    if (2 * int64_t(layout.piecesHeight) > int64_t(height))
        return std::nullopt;

    cairo_surface_t* pieces = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, layout.piecesHeight);
    cairo_surface_flush(pieces);
    uint8_t* out = cairo_image_surface_get_data(pieces);
    const int outStride = cairo_image_surface_get_stride(pieces);
    // Zeroed so unused shelf space is transparent.
    std::memset(out, 0, size_t(outStride) * size_t(layout.piecesHeight));
    const auto copy = [&](int frame, int x0, int x1, int sx, int sy) {
        for (int row = 0; row < frameHeight; ++row)
            std::memcpy(out + size_t(sy + row) * size_t(outStride) + size_t(sx) * 4, pixels.at(frame, row, x0),
                        size_t(x1 - x0) * 4);
    };
    copy(0, 0, width, 0, 0);
    copy(last, 0, width, 0, frameHeight);
    for (const Own& own : owns)
        copy(own.frame, own.x0, own.x1, own.sx, own.sy);
    // Marks the surface dirty after the direct writes; ownership passes to the caller.
    cairo_surface_mark_dirty(pieces);
    return FilmStripPieces{pieces, std::move(layout)};
}

} // namespace quillmere::art
