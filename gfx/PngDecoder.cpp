// 8-bit RGB and RGBA images, all the editor's artwork, are decoded here;
// anything else (palettes, grey, 16 bits, interlacing) goes to cairo's loader.
// Their pixels never come from malloc: the editor decodes on several threads,
// and memory from a helper thread's malloc arena would stay with the process
// after the editor closes.
#include "gfx/PngDecoder.h"

#include <png.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace trellis::gfx {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Pixel memory aligned to huge pages and advised to use them.
struct PixelMemory {
  void* mapping = nullptr;
  size_t mappingBytes = 0;
  unsigned char* pixels = nullptr;
};

PixelMemory AllocatePixels(size_t bytes) {
  PixelMemory memory;
  const size_t total = bytes + kHugePage;
  void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return memory;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (bytes >= kHugePage) madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  memory.mapping = mapping;
  memory.mappingBytes = total;
  memory.pixels = reinterpret_cast<unsigned char*>(aligned);
  return memory;
}

void FreePixels(void* memory) {
  auto* m = static_cast<PixelMemory*>(memory);
  munmap(m->mapping, m->mappingBytes);
  delete m;
}

// cairo's premultiplication, rounding included.
inline uint8_t MultiplyAlpha(int alpha, int color) {
  const int temp = alpha * color + 0x80;
  return uint8_t((temp + (temp >> 8)) >> 8);
}

void PremultiplyPixel(unsigned char* base) {
  const uint8_t alpha = base[3];
  uint32_t p = 0;
  if (alpha != 0) {
    uint8_t red = base[0], green = base[1], blue = base[2];
    if (alpha != 0xff) {
      red = MultiplyAlpha(alpha, red);
      green = MultiplyAlpha(alpha, green);
      blue = MultiplyAlpha(alpha, blue);
    }
    p = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  }
  std::memcpy(base, &p, sizeof p);
}

#if defined(__SSE2__)
// Two RGBA pixels widened to 16 bits: premultiplied (alpha times itself
// rounds back to alpha, and 0 and 255 give what the early outs above give)
// and reordered to B G R A, cairo's byte order.
inline __m128i PremultiplyTwo(__m128i pixels) {
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  alpha = _mm_or_si128(_mm_andnot_si128(alphaLanes, alpha), _mm_and_si128(alphaLanes, _mm_set1_epi16(0xff)));
  const __m128i temp = _mm_add_epi16(_mm_mullo_epi16(pixels, alpha), _mm_set1_epi16(0x80));
  const __m128i product = _mm_srli_epi16(_mm_add_epi16(temp, _mm_srli_epi16(temp, 8)), 8);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(product, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}
#endif

// Four pixels at a time where the CPU allows.
void PremultiplyRow(unsigned char* row, int width) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= width; x += 4) {
    unsigned char* base = row + size_t(x) * 4;
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base));
    const __m128i low = PremultiplyTwo(_mm_unpacklo_epi8(pixels, zero));
    const __m128i high = PremultiplyTwo(_mm_unpackhi_epi8(pixels, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base), _mm_packus_epi16(low, high));
  }
#endif
  for (; x < width; ++x) PremultiplyPixel(row + size_t(x) * 4);
}

struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

cairo_surface_t* ErrorSurface() { return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0); }

// Walks the chunk headers from the stream's start and rewinds it.
bool ChunksFit(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  std::rewind(file);
  if (size < 0) return false;
  unsigned char signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
    std::rewind(file);
    return true;
  }
  uint64_t offset = sizeof signature;
  bool fits = true;
  unsigned char header[8];
  while (offset + sizeof header <= uint64_t(size)) {
    if (std::fseek(file, long(offset), SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header) break;
    const uint64_t length = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 | uint64_t(header[2]) << 8 | header[3];
    // Length, type, data and CRC.
    if (offset + 12 + length > uint64_t(size)) {
      fits = false;
      break;
    }
    if (std::memcmp(header + 4, "IEND", 4) == 0) break;
    offset += 12 + length;
  }
  std::rewind(file);
  return fits;
}

}  // namespace

bool PngChunksFitFile(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return true;
  const bool fits = ChunksFit(file);
  std::fclose(file);
  return fits;
}

cairo_surface_t* DecodePngFile(const char* path) {
  PngFile f;
  f.file = std::fopen(path, "rb");
  if (!f.file) return cairo_image_surface_create_from_png(path);  // cairo's own error surface
  if (!ChunksFit(f.file)) return ErrorSurface();
  f.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!f.png) return ErrorSurface();
  f.info = png_create_info_struct(f.png);
  if (!f.info) return ErrorSurface();

  // Read after a longjmp, so kept in memory rather than a register.
  PixelMemory* volatile memory = nullptr;
  if (setjmp(png_jmpbuf(f.png))) {  // libpng reports errors by longjmp
    if (memory) FreePixels(memory);
    return ErrorSurface();
  }
  png_init_io(f.png, f.file);
  // Every chunk's CRC is still checked, and it covers the compressed bytes:
  // zlib's own Adler-32 over the inflated pixels would only check them again,
  // at a tenth of the decoding time.
  png_set_option(f.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(f.png, f.info);
  const png_uint_32 width = png_get_image_width(f.png, f.info), height = png_get_image_height(f.png, f.info);
  const int colorType = png_get_color_type(f.png, f.info);
  const bool plain = (colorType == PNG_COLOR_TYPE_RGB_ALPHA || colorType == PNG_COLOR_TYPE_RGB) &&
                     png_get_bit_depth(f.png, f.info) == 8 &&
                     png_get_interlace_type(f.png, f.info) == PNG_INTERLACE_NONE &&
                     !png_get_valid(f.png, f.info, PNG_INFO_tRNS);
  if (!plain || width == 0 || height == 0 || width > 32767 || height > 32767) {
    return cairo_image_surface_create_from_png(path);
  }
  // As cairo does: opaque images become RGB24, their fourth byte 0xff, which
  // the premultiplication below leaves as it is.
  const cairo_format_t format = colorType == PNG_COLOR_TYPE_RGB ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  if (colorType == PNG_COLOR_TYPE_RGB) png_set_filler(f.png, 0xff, PNG_FILLER_AFTER);
  const int stride = cairo_format_stride_for_width(format, int(width));
  memory = new PixelMemory(AllocatePixels(size_t(stride) * height));
  if (!memory->pixels) {
    delete memory;
    return ErrorSurface();
  }
  // Each row premultiplied while it is still in the cache.
  png_start_read_image(f.png);
  for (png_uint_32 y = 0; y < height; ++y) {
    unsigned char* row = memory->pixels + size_t(y) * size_t(stride);
    png_read_row(f.png, row, nullptr);
    PremultiplyRow(row, int(width));
  }
  png_read_end(f.png, nullptr);

  cairo_surface_t* surface = cairo_image_surface_create_for_data(memory->pixels, format, int(width), int(height), stride);
  static cairo_user_data_key_t key;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &key, memory, FreePixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    FreePixels(memory);
    return ErrorSurface();
  }
  return surface;
}

}  // namespace trellis::gfx
