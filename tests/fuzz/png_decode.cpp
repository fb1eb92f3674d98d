// The PNG loader the editor's artwork goes through (a damaged or replaced
// file in Vantor.resources/). The input is the file. Any bytes give either an
// error surface or an image; an image matches cairo's own PNG loader pixel
// for pixel, as the loader promises.
#include <cairo.h>

#include <cstring>
#include <string>

#include "gfx/PngDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = (fuzz::ScratchFolder() / "artwork.png").string();
  fuzz::WriteFile(path, {data, size});

  cairo_surface_t* surface = trellis::gfx::DecodePngFile(path.c_str());
  FUZZ_CHECK(surface != nullptr, "the loader returned no surface at all");
  // A chunk longer than the file is refused before libpng sees it; cairo's
  // loader, the reference here, would have libpng reserve the whole length.
  if (!trellis::gfx::PngChunksFitFile(path.c_str())) {
    FUZZ_CHECK(cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS, "a file with a chunk past its end was decoded");
    cairo_surface_destroy(surface);
    return 0;
  }
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  const bool referenceOk = cairo_surface_status(reference) == CAIRO_STATUS_SUCCESS;
  FUZZ_CHECK(ok == referenceOk, ok ? "the loader decoded a file cairo refuses" : "the loader refused a file cairo reads");
  if (ok) {
    cairo_surface_flush(surface);
    cairo_surface_flush(reference);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    FUZZ_CHECK(w > 0 && h > 0 && stride >= 4 * w, "a decoded image has no pixels");
    FUZZ_CHECK(w == cairo_image_surface_get_width(reference) && h == cairo_image_surface_get_height(reference) &&
                   cairo_image_surface_get_format(surface) == cairo_image_surface_get_format(reference),
               "the loader and cairo disagree on the image's size or format");
    const int refStride = cairo_image_surface_get_stride(reference);
    const unsigned char* a = cairo_image_surface_get_data(surface);
    const unsigned char* b = cairo_image_surface_get_data(reference);
    const int rowBytes = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? w : 4 * w;
    for (int y = 0; y < h; ++y)
      FUZZ_CHECK(std::memcmp(a + size_t(y) * stride, b + size_t(y) * refStride, size_t(rowBytes)) == 0,
                 "the loader's pixels differ from cairo's in row " + std::to_string(y));
  }
  cairo_surface_destroy(reference);
  cairo_surface_destroy(surface);
  return 0;
}
