// The meters and faders are loaded as their pieces (the first and the last
// frame and the columns in between that are neither), not as whole strips.
// What the editor draws from the pieces must be what it drew from the whole
// strip: every frame of every such strip at every density, drawn at the
// density's own scale; and where the picture is resampled (scales between the
// densities), a spread of frames that includes both ends of the strip.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/FilmStripLayout.h"
#include "tests/editor/EditorTestSupport.h"
#include "trellis/paths/DensityVariants.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

struct Strip {
  const char* file;
  int frames;
};
constexpr Strip kStrips[] = {{"top_slide.png", 100}, {"bot_slide.png", 100}, {"topVU.png", 121}, {"botVU.png", 121}};

std::string ResourcePath(const std::string& name) { return std::string(VANTOR_RESOURCES_DIR) + "/" + name; }

std::unique_ptr<APIBitmap> WholeStrip(const std::string& path, int density) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_unique<IGfxBackend::Bitmap>(surface, float(density), 1.f);
}

FilmStripImage* PiecesOf(APIBitmap* bitmap) {
  return bitmap ? static_cast<IGfxBackend::Bitmap*>(bitmap)->Strip() : nullptr;
}

// One frame drawn at (2, 2) points on a grey ground; the surface's bytes.
std::vector<unsigned char> DrawFrame(OffscreenGraphics& g, const IBitmap& bitmap, int frame) {
  cairo_t* cr = cairo_create(g.GetSurface());
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  const float w = float(bitmap.W), h = float(bitmap.H) / float(bitmap.N);
  g.DrawBitmap(bitmap, IRECT(2.f, 2.f, 2.f + w, 2.f + h), frame, nullptr);
  cairo_surface_flush(g.GetSurface());
  const unsigned char* data = cairo_image_surface_get_data(g.GetSurface());
  return {data, data + size_t(cairo_image_surface_get_stride(g.GetSurface())) * size_t(g.SurfaceHeight())};
}

TEST(FilmStripPieces, EveryFrameDrawsAsFromTheWholeStrip) {
  TestEditorDelegate delegate;
  for (const Strip& strip : kStrips) {
    for (int density : {1, 2, 3}) {
      const std::string path = ResourcePath(trellis::DensityVariantName(strip.file, density));
      SCOPED_TRACE(path);
      std::unique_ptr<APIBitmap> whole = WholeStrip(path, density);
      ASSERT_TRUE(whole);
      const int framePxH = whole->GetHeight() / strip.frames;
      const int widthPt = whole->GetWidth() / density + 4, heightPt = framePxH / density + 4;
      for (float scale : {float(density), 0.8f * float(density), 1.3f * float(density)}) {
        SCOPED_TRACE("draw scale " + std::to_string(scale));
        const int step = scale == float(density) ? 1 : 9;
        OffscreenGraphics g(delegate, widthPt, heightPt, scale);
        g.OnViewInitialized(nullptr);
        std::unique_ptr<APIBitmap> pieces(g.LoadAPIBitmap(path.c_str(), density));
        ASSERT_NE(PiecesOf(pieces.get()), nullptr) << "loaded whole, not from its pieces";
        ASSERT_EQ(pieces->GetWidth(), whole->GetWidth());
        ASSERT_EQ(pieces->GetHeight(), whole->GetHeight());
        const IBitmap fromPieces(pieces.get(), strip.frames, false, strip.file);
        const IBitmap fromWhole(whole.get(), strip.frames, false, strip.file);
        int differing = 0, first = -1;
        for (int frame = 1; frame <= strip.frames; frame = frame == strip.frames ? frame + 1
                                                           : std::min(frame + step, strip.frames)) {
          if (DrawFrame(g, fromPieces, frame) != DrawFrame(g, fromWhole, frame)) {
            ++differing;
            if (first < 0) first = frame;
          }
        }
        EXPECT_EQ(differing, 0) << "first differing frame " << first;
      }
    }
  }
}

// A strip whose pieces do not belong to it (left from other artwork, damaged,
// half copied) is decoded whole, as if it had none.
TEST(FilmStripPieces, UnusablePiecesAreIgnored) {
  const fs::path dir = fs::temp_directory_path() / ("vantor-strip-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string source = ResourcePath("topVU.png");
  const std::string strip = (dir / "topVU.png").string();
  std::string goodLayout;
  {
    std::ifstream in(trellis::gfx::FilmStripLayoutPath(source));
    goodLayout.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(goodLayout.empty());
  const auto otherSize = [&] {
    std::string text = goodLayout;
    const size_t at = text.find("strip 130 ");
    return at == std::string::npos ? std::string() : text.replace(at, 10, "strip 131 ");
  }();
  struct Case {
    const char* name;
    std::string layout;
    bool piecesPresent;
  } cases[] = {
      {"garbage layout", "vantor-film-strip 1\nstrip 1 2\n", true},
      {"layout of another size", otherSize, true},
      {"spans with a gap", std::string(goodLayout).replace(goodLayout.find("frame 0 0 "), 10, "frame 0 1 "), true},
      {"pieces missing", goodLayout, false},
  };
  TestEditorDelegate delegate;
  OffscreenGraphics g(delegate, 10, 10, 1.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(source, strip);
    std::ofstream(trellis::gfx::FilmStripLayoutPath(strip)) << c.layout;
    if (c.piecesPresent) fs::copy_file(trellis::gfx::FilmStripPiecesPath(source), trellis::gfx::FilmStripPiecesPath(strip));
    std::unique_ptr<APIBitmap> bitmap(g.LoadAPIBitmap(strip.c_str(), 1));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(PiecesOf(bitmap.get()), nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 130);
    EXPECT_EQ(bitmap->GetHeight(), 6776);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace editortest
