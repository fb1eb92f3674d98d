// The editor decodes its artwork with a decoder of its own (into memory that
// may use huge pages); every bitmap it ships must come out exactly as cairo's
// own PNG loader gives it, premultiplication rounding included.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/PngDecoder.h"

namespace {

namespace fs = std::filesystem;

// Each .png in the resources folder is decoded by both loaders from the same path and compared as
// raw premultiplied pixels; other extensions are skipped and not counted.
TEST(PngDecoder, EveryShippedBitmapDecodesAsCairoDecodesIt) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(VANTOR_RESOURCES_DIR)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    cairo_surface_t* ours = trellis::gfx::DecodePngFile(entry.path().c_str());
    cairo_surface_t* cairos = cairo_image_surface_create_from_png(entry.path().c_str());
    ASSERT_EQ(cairo_surface_status(ours), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(cairos), CAIRO_STATUS_SUCCESS);
    // Equal formats come first, so the 4 bytes per pixel compared below mean the same thing on
    // both sides.
    ASSERT_EQ(cairo_image_surface_get_format(ours), cairo_image_surface_get_format(cairos));
    const int width = cairo_image_surface_get_width(ours), height = cairo_image_surface_get_height(ours);
    ASSERT_EQ(width, cairo_image_surface_get_width(cairos));
    ASSERT_EQ(height, cairo_image_surface_get_height(cairos));
    int differingRows = 0;
    for (int y = 0; y < height; ++y) {
      // Only width * 4 bytes per row are compared, each row found through its own surface's
      // stride, so differing row padding is ignored; a 10-pixel row compares 40 bytes even if a
      // stride is 48.
      differingRows += std::memcmp(cairo_image_surface_get_data(ours) + y * cairo_image_surface_get_stride(ours),
                                   cairo_image_surface_get_data(cairos) + y * cairo_image_surface_get_stride(cairos),
                                   size_t(width) * 4) != 0;
    }
    // Counting rows instead of asserting per row gives one failure per file, not one per row.
    EXPECT_EQ(differingRows, 0);
    cairo_surface_destroy(ours);
    cairo_surface_destroy(cairos);
  }
  // A wrong or empty resources folder would otherwise pass with nothing compared.
  EXPECT_GT(files, 40);
}

TEST(PngDecoder, UnreadableFilesGiveAnErrorSurface) {
  // The process id keeps the folders of concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("vantor-png-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path truncated = dir / "truncated.png";
  {
    const fs::path source = fs::path(VANTOR_RESOURCES_DIR) / "knob.png";
    // Half the file's bytes, rounded down: a 1000-byte knob.png leaves 500.
    std::string bytes(size_t(fs::file_size(source)) / 2, '\0');
    FILE* in = std::fopen(source.c_str(), "rb");
    ASSERT_TRUE(in);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    std::fclose(in);
    FILE* out = std::fopen(truncated.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  // A path that does not exist and a cut-short file must both come back as a surface with an error
  // status, which is still destroyed.
  for (const fs::path& path : {dir / "missing.png", truncated}) {
    SCOPED_TRACE(path.string());
    cairo_surface_t* surface = trellis::gfx::DecodePngFile(path.c_str());
    EXPECT_NE(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }
  fs::remove_all(dir);
}

}  // namespace
