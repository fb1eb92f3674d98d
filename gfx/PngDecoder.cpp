// 8-bit RGBA images, all the editor's artwork, are decoded here; anything else
// (palettes, grey, 16 bits, interlacing) goes to cairo's loader.
#include "gfx/PngDecoder.h"

#include <png.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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

void PremultiplyRow(unsigned char* row, int width) {
  for (int x = 0; x < width; ++x) {
    unsigned char* base = row + size_t(x) * 4;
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
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(f.png))) {  // libpng reports errors by longjmp
    if (memory) FreePixels(memory);
    return ErrorSurface();
  }
  png_init_io(f.png, f.file);
  png_read_info(f.png, f.info);
  const png_uint_32 width = png_get_image_width(f.png, f.info), height = png_get_image_height(f.png, f.info);
  const bool plainRgba = png_get_color_type(f.png, f.info) == PNG_COLOR_TYPE_RGB_ALPHA &&
                         png_get_bit_depth(f.png, f.info) == 8 &&
                         png_get_interlace_type(f.png, f.info) == PNG_INTERLACE_NONE &&
                         !png_get_valid(f.png, f.info, PNG_INFO_tRNS);
  if (!plainRgba || width == 0 || height == 0 || width > 32767 || height > 32767) {
    return cairo_image_surface_create_from_png(path);
  }
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width));
  memory = new PixelMemory(AllocatePixels(size_t(stride) * height));
  if (!memory->pixels) {
    delete memory;
    return ErrorSurface();
  }
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = memory->pixels + size_t(y) * size_t(stride);
  png_read_image(f.png, rows.data());
  png_read_end(f.png, nullptr);
  for (png_uint_32 y = 0; y < height; ++y) PremultiplyRow(rows[y], int(width));

  cairo_surface_t* surface = cairo_image_surface_create_for_data(memory->pixels, CAIRO_FORMAT_ARGB32, int(width), int(height), stride);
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
