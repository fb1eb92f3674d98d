// cairo implementation of the drawing primitives, bitmaps, layers and text.
#include "gfx/IGfxBackend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "gfx/FontCache.h"
#include "gfx/PngDecoder.h"

namespace trellis::gfx {

namespace {

// A null blend means plain source-over painting.
cairo_operator_t OperatorFor(const IBlend* blend) {
  if (!blend) return CAIRO_OPERATOR_OVER;
  switch (blend->method) {
    case kBlendDefault: return CAIRO_OPERATOR_OVER;
    case kBlendSourceIn: return CAIRO_OPERATOR_IN;
    case kBlendSourceOut: return CAIRO_OPERATOR_OUT;
    case kBlendSourceAtop: return CAIRO_OPERATOR_ATOP;
    case kBlendDestOver: return CAIRO_OPERATOR_DEST_OVER;
    case kBlendDestIn: return CAIRO_OPERATOR_DEST_IN;
    case kBlendDestOut: return CAIRO_OPERATOR_DEST_OUT;
    case kBlendDestAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case kBlendAdd: return CAIRO_OPERATOR_ADD;
    case kBlendXOR: return CAIRO_OPERATOR_XOR;
  }
  return CAIRO_OPERATOR_CLEAR;
}

cairo_matrix_t ToCairo(const IMatrix& m) {
  cairo_matrix_t c;
  // cairo_matrix_init takes xx, yx, xy, yy, x0, y0 in that order, so the IMatrix fields are passed
  // in that order too.
  cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.tx, m.ty);
  return c;
}

// Angles count clockwise from 12 o'clock; cairo's from 3 o'clock.
double ToCairoRadians(float degrees) { return (double(degrees) - 90.0) * M_PI / 180.0; }

// A read cursor over a PNG held in memory, for cairo's stream decoder.
struct PngReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Position never exceeds size, because it only advances by lengths that passed this test, so the
  // subtraction cannot wrap. With size 100, position 96 and length 8 the read fails.
  if (length > reader->size - reader->position) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
  return CAIRO_STATUS_SUCCESS;
}

// Width and height from a PNG file's header, without decoding it.
bool PngSize(const char* path, int& width, int& height) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24];
  // A file shorter than the 24 header bytes gives no size.
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
  const auto word = [&](int at) {
    return int(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]));
  };
  // Width and height are big-endian words at bytes 16 and 20, right after the IHDR tag at byte 12.
  width = word(16);
  height = word(20);
  return true;
}

// A strip's pieces, when they were written for exactly this strip.
APIBitmap* LoadFilmStrip(const char* path, int scale) {
  std::unique_ptr<FilmStripImage> strip = FilmStripImage::Load(path);
  int width = 0, height = 0;
  // A strip whose dimensions disagree with the PNG header is refused, and LoadAPIBitmap then
  // decodes the whole file instead.
  if (!strip || !PngSize(path, width, height) || width != strip->Width() || height != strip->Height()) {
    return nullptr;
  }
  return new IGfxBackend::Bitmap(std::move(strip), float(scale));
}

APIBitmap* WrapDecoded(cairo_surface_t* surface, int scale) {
  // Takes ownership of the surface. A failed decode or a zero-sized image is destroyed here and
  // yields null.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return new IGfxBackend::Bitmap(surface, float(scale), 1.f);
}

}  // namespace

// The bitmap owns the surface; the destructor destroys it.
IGfxBackend::Bitmap::Bitmap(cairo_surface_t* surface, float pixelScale, float drawScale)
    : APIBitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                pixelScale, drawScale),
      mSurface(surface) {}

IGfxBackend::Bitmap::Bitmap(std::unique_ptr<FilmStripImage> strip, float pixelScale)
    : APIBitmap(strip->Width(), strip->Height(), pixelScale, 1.f), mStrip(std::move(strip)) {}

// Only the cairo surface needs releasing by hand; the strip goes with its unique_ptr.
IGfxBackend::Bitmap::~Bitmap() {
  if (mSurface) cairo_surface_destroy(mSurface);
}

IGfxBackend::IGfxBackend(IGfxContextDelegate& delegate, int width, int height, int fps, float scale)
    : IGfxContext(delegate, width, height, fps, scale) {
  // A 1x1 surface gives text measuring a context that exists before any window surface and leaves
  // mCr's state alone.
  mMeasureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  mMeasureCr = cairo_create(mMeasureSurface);
}

IGfxBackend::~IGfxBackend() {
  // The window contexts and surface go first, then the measuring pair.
  ReleaseSurface();
  cairo_destroy(mMeasureCr);
  cairo_surface_destroy(mMeasureSurface);
}

void IGfxBackend::ReleaseSurface() {
  if (mLayerCr) cairo_destroy(mLayerCr);
  if (mMainCr) cairo_destroy(mMainCr);
  if (mSurface) cairo_surface_destroy(mSurface);
  // mCr is cleared as well, because it always aliases either the layer or the main context.
  mLayerCr = mMainCr = mCr = nullptr;
  mSurface = nullptr;
  mSurfaceW = mSurfaceH = 0;
}

void IGfxBackend::OnViewInitialized(void*) { DrawResize(); }

void IGfxBackend::OnViewDestroyed() {
  // Controls are removed before the surface they draw on is released.
  RemoveAllControls();
  ReleaseSurface();
}

void IGfxBackend::DrawResize() {
  // The window is int(points x draw scale) x screen scale pixels wide.
  const int w = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale());
  const int h = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale());
  if (mLayerCr) cairo_destroy(mLayerCr);
  if (mMainCr) cairo_destroy(mMainCr);
  if (mSurface) cairo_surface_destroy(mSurface);
  mLayerCr = mMainCr = mCr = nullptr;
  mSurface = nullptr;
  mSurfaceW = mSurfaceH = 0;
  // At a zero or negative size no surface exists, and every drawing call returns early on a null
  // mCr.
  if (w <= 0 || h <= 0) return;
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  mMainCr = cairo_create(mSurface);
  mCr = mMainCr;
  mSurfaceW = w;
  mSurfaceH = h;
  // A fresh context has an identity matrix, so the open layer is rebound and the current transform
  // applied again.
  UpdateLayer();
  PathTransformSetMatrix(mTransform);
}

// Clears the pixel regions that SetClipRegion recorded during the previous frame.
void IGfxBackend::BeginFrame() { mFrameRegionsPx.clear(); }

void IGfxBackend::EndFrame() {
  // Flushing makes the surface's pixel data current for anyone reading it after the frame.
  if (mSurface) cairo_surface_flush(mSurface);
}

uint32_t IGfxBackend::PixelAt(int x, int y) const {
  // Returns 0 outside the surface or when there is none.
  if (!mSurface || x < 0 || y < 0 || x >= mSurfaceW || y >= mSurfaceH) return 0;
  cairo_surface_flush(mSurface);
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  uint32_t pixel;
  // Copies one pixel of cairo's native-endian, premultiplied ARGB32 data from its row, using the
  // surface stride.
  std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
  return pixel;
}

// ---------------------------------------------------------------- targets and transforms

void IGfxBackend::UpdateLayer() {
  if (mLayerCr) {
    // The layer context is created again on each call, so it starts with no clip and an identity
    // matrix. Callers reapply the transform afterwards.
    cairo_destroy(mLayerCr);
    mLayerCr = nullptr;
  }
  const auto& layers = LayerStack();
  // Drawing goes into the top layer's bitmap when that layer has one, and into the main surface
  // otherwise.
  if (!layers.empty() && layers.back()->bitmap) {
    auto* bitmap = static_cast<Bitmap*>(layers.back()->bitmap.get());
    mLayerCr = cairo_create(bitmap->Surface());
    mCr = mLayerCr;
  } else {
    mCr = mMainCr;
  }
}

void IGfxBackend::PathTransformSetMatrix(const IMatrix& m) {
  mPathTransform = m;
  const float s = GetBackingPixelScale();
  const auto& layers = LayerStack();
  IMatrix clip;
  if (!layers.empty()) clip.Translate(-layers.back()->bounds.L, -layers.back()->bounds.T);
  // Scale applies after the layer offset: device = s * (point - layer origin).
  mClipTransform = clip.Then(IMatrix(s, 0, 0, s, 0, 0));
  // The user transform applies first, then the layer offset and the pixel scale.
  mFinalTransform = m.Then(mClipTransform);
  ApplyFinalMatrix();
}

void IGfxBackend::ApplyFinalMatrix() {
  if (!mCr) return;
  const cairo_matrix_t matrix = ToCairo(mFinalTransform);
  cairo_set_matrix(mCr, &matrix);
}

void IGfxBackend::SetClipRegion(const IRECT& r) {
  if (!mCr) return;
  // Resetting replaces the previous clip rather than intersecting with it.
  cairo_reset_clip(mCr);
  const cairo_matrix_t clipMatrix = ToCairo(mClipTransform);
  // The clip rectangle goes through the clip transform only, so it is in unrotated points whatever
  // the user transform is.
  cairo_set_matrix(mCr, &clipMatrix);
  cairo_new_path(mCr);
  cairo_rectangle(mCr, r.L, r.T, r.W(), r.H());
  cairo_clip(mCr);
  ApplyFinalMatrix();
  // Only regions clipped on the main surface are recorded, in whole device pixels within the
  // surface. A region with nothing left inside it is dropped.
  if (mCr == mMainCr) {
    const float s = GetBackingPixelScale();
    const IRECT px = IRECT(r.L * s, r.T * s, r.R * s, r.B * s)
                         .GetPixelAligned(1.f)
                         .Intersect(IRECT(0.f, 0.f, float(mSurfaceW), float(mSurfaceH)));
    if (px.W() > 0.f && px.H() > 0.f) mFrameRegionsPx.push_back(px);
  }
}

// ---------------------------------------------------------------- paths

void IGfxBackend::PathClear() {
  if (mCr) cairo_new_path(mCr);
}

void IGfxBackend::PathClose() {
  if (mCr) cairo_close_path(mCr);
}

void IGfxBackend::PathArc(float cx, float cy, float r, float startDegrees, float endDegrees,
                          EWinding winding) {
  if (!mCr) return;
  if (winding == kWindingCW) {
    // 0 degrees maps to -pi/2, the top. With y pointing down, cairo_arc's increasing angles run
    // clockwise on screen.
    cairo_arc(mCr, cx, cy, r, ToCairoRadians(startDegrees), ToCairoRadians(endDegrees));
  } else {
    cairo_arc_negative(mCr, cx, cy, r, ToCairoRadians(startDegrees), ToCairoRadians(endDegrees));
  }
}

void IGfxBackend::PathMoveTo(float x, float y) {
  if (mCr) cairo_move_to(mCr, x, y);
}

void IGfxBackend::PathLineTo(float x, float y) {
  if (mCr) cairo_line_to(mCr, x, y);
}

void IGfxBackend::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) {
  if (mCr) cairo_curve_to(mCr, c1x, c1y, c2x, c2y, x2, y2);
}

void IGfxBackend::PathQuadraticBezierTo(float cx, float cy, float x2, float y2) {
  if (!mCr) return;
  double x0 = cx, y0 = cy;
  // With no current point the curve starts at the control point. The first cubic control point
  // then equals (cx, cy), and cairo_curve_to moves there first.
  if (cairo_has_current_point(mCr)) cairo_get_current_point(mCr, &x0, &y0);
  // The cubic with control points two thirds of the way to the quadratic's one.
  cairo_curve_to(mCr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                 x2 + 2.0 / 3.0 * (cx - x2), y2 + 2.0 / 3.0 * (cy - y2), x2, y2);
}

void IGfxBackend::ApplyPaint(const IColor& color, const IBlend* blend) {
  int alpha = color.A;
  // The blend weight scales alpha: alpha 200 at weight 0.25 gives 50. Without a blend the colour's
  // own alpha is used.
  if (blend) alpha = std::clamp(int(float(color.A) * blend->weight), 0, 255);
  cairo_set_source_rgba(mCr, color.R / 255.0, color.G / 255.0, color.B / 255.0, alpha / 255.0);
  cairo_set_operator(mCr, OperatorFor(blend));
  cairo_set_antialias(mCr, CAIRO_ANTIALIAS_DEFAULT);
}

void IGfxBackend::PathFill(const IColor& color, const IFillOptions& options, const IBlend* blend) {
  if (!mCr) return;
  ApplyPaint(color, blend);
  cairo_set_fill_rule(mCr, options.fillRule == kFillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                            : CAIRO_FILL_RULE_WINDING);
  // Preserving keeps the path so that a following stroke can reuse it.
  if (options.preserve) {
    cairo_fill_preserve(mCr);
  } else {
    cairo_fill(mCr);
  }
}

void IGfxBackend::PathStroke(const IColor& color, float thickness, const IStrokeOptions& options,
                             const IBlend* blend) {
  if (!mCr) return;
  ApplyPaint(color, blend);
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                               CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                 CAIRO_LINE_JOIN_BEVEL};
  // Clamping keeps an out-of-range cap or join value from indexing past the tables.
  cairo_set_line_cap(mCr, kCaps[std::clamp(int(options.capOption), 0, 2)]);
  cairo_set_line_join(mCr, kJoins[std::clamp(int(options.joinOption), 0, 2)]);
  cairo_set_miter_limit(mCr, options.miterLimit);
  const int count = std::clamp(options.dash.count, 0, IStrokeOptions::kMaxDashes);
  if (count > 0) {
    // An odd dash list is repeated once so that on and off alternate evenly.
    double dashes[2 * IStrokeOptions::kMaxDashes];
    // The list {4, 2, 1} becomes {4, 2, 1, 4, 2, 1}, so each length is an on segment in one cycle
    // and an off segment in the next. The array holds twice the maximum count, so it always fits.
    const int total = count % 2 ? 2 * count : count;
    for (int i = 0; i < total; ++i) dashes[i] = options.dash.lengths[i % count];
    cairo_set_dash(mCr, dashes, total, options.dash.offset);
  } else {
    cairo_set_dash(mCr, nullptr, 0, 0.0);
  }
  cairo_set_line_width(mCr, thickness);
  if (options.preserve) {
    cairo_stroke_preserve(mCr);
  } else {
    cairo_stroke(mCr);
  }
}

// ---------------------------------------------------------------- bitmaps

bool IGfxBackend::BitmapExtSupported(const char* ext) {
  if (!ext) return false;
  std::string lower(ext);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // A case-insensitive substring test, so ".PNG" and "Jpeg" are both accepted.
  return lower.find("png") != std::string::npos || lower.find("jpg") != std::string::npos ||
         lower.find("jpeg") != std::string::npos;
}

APIBitmap* IGfxBackend::LoadAPIBitmap(const char* path, int scale) {
  if (!path) return nullptr;
  // A film strip's pieces are a fraction of its frames, in memory and to decode.
  if (APIBitmap* strip = LoadFilmStrip(path, scale)) return strip;
  // cairo decodes PNG only; a JPEG (or a corrupt file) yields no bitmap.
  return WrapDecoded(DecodePngFile(path), scale);
}

APIBitmap* IGfxBackend::LoadAPIBitmap(const char*, const void* data, int size, int scale) {
  if (!data || size <= 0) return nullptr;
  // The name is not used; only the bytes are decoded.
  PngReader reader{static_cast<const uint8_t*>(data), size_t(size), 0};
  return WrapDecoded(cairo_image_surface_create_from_png_stream(ReadPng, &reader), scale);
}

APIBitmap* IGfxBackend::CreateAPIBitmap(int widthPx, int heightPx, float scale, float drawScale,
                                        bool) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx);
  // cairo reports a failed creation, such as one with a bad size, through the surface's status
  // rather than a null pointer.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return new Bitmap(surface, scale, drawScale);
}

namespace {
// Cached bitmaps are shared by every open editor in the process, and cairo
// keeps per-source state in a surface it paints from: two display threads
// painting from one surface at once must take turns.
std::mutex& SharedSourceMutex() {
  // A function-local static is initialised once, even when several threads reach it first.
  static std::mutex mutex;
  return mutex;
}
}  // namespace

namespace {
// Whether user space is device space moved by whole pixels: a bitmap drawn
// there needs no resampling.
bool IsWholePixelPlacement(cairo_t* cr) {
  double ox = 0.0, oy = 0.0, xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
  // Maps the origin and the two unit points to device space. A translation by (3,7) passes, while
  // a scale of 2 or a half-pixel offset fails.
  cairo_user_to_device(cr, &ox, &oy);
  cairo_user_to_device(cr, &xx, &xy);
  cairo_user_to_device(cr, &yx, &yy);
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  return near(ox, std::round(ox)) && near(oy, std::round(oy)) && near(xx - ox, 1.0) && near(xy - oy, 0.0) &&
         near(yx - ox, 0.0) && near(yy - oy, 1.0);
}
}  // namespace

void IGfxBackend::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                             const IBlend* blend) {
  if (!bitmap.api || !mCr) return;
  // The lock is held for the whole draw, including composing strip rows.
  std::lock_guard<std::mutex> sharedSource(SharedSourceMutex());
  auto* image = static_cast<Bitmap*>(bitmap.api);
  // One bitmap pixel covers 1/k points: the bitmap is never stretched to the
  // bounds, which only clip (a film-strip frame sits at their top-left corner).
  const double k = double(image->GetDrawScale()) * double(image->GetScale());
  cairo_save(mCr);
  cairo_new_path(mCr);
  cairo_rectangle(mCr, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_clip(mCr);
  cairo_translate(mCr, bounds.L, bounds.T);
  cairo_scale(mCr, 1.0 / k, 1.0 / k);
  // The translation is applied after the scale, so it is in pixels: srcX and srcY are in points.
  // srcY 50 at k 2 starts at pixel row 100.
  cairo_translate(mCr, -srcX * k, -srcY * k);
  // Edge pixels are extended (not faded into transparency) when resampling, but
  // nothing is painted beyond the image itself.
  cairo_rectangle(mCr, 0.0, 0.0, image->GetWidth(), image->GetHeight());
  cairo_clip(mCr);
  cairo_surface_t* source = image->Surface();
  FilmStripImage* strip = image->Strip();
  const double alpha = blend ? std::clamp(int(255.f * blend->weight), 0, 255) / 255.0 : 1.0;
  if (strip && IsWholePixelPlacement(mCr)) {
    // One bitmap pixel on one device pixel: only the rows shown are composed,
    // into memory that is reused, and nothing beyond them is painted.
    const int y0 = std::clamp(int(std::floor(double(srcY) * k)), 0, strip->Height());
    const int y1 = std::clamp(int(std::ceil((double(srcY) + double(bounds.H())) * k)), y0, strip->Height());
    if (cairo_surface_t* rows = strip->ComposeRows(y0, y1)) {
      cairo_rectangle(mCr, 0.0, y0, image->GetWidth(), y1 - y0);
      cairo_clip(mCr);
      cairo_set_source_surface(mCr, rows, 0.0, y0);
      // Nearest sampling is exact here, because each bitmap pixel lands on exactly one device
      // pixel.
      cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_NEAREST);
      cairo_set_operator(mCr, OperatorFor(blend));
      cairo_paint_with_alpha(mCr, alpha);
    }
    // Restoring on this path too keeps the clip and matrix from reaching later drawing.
    cairo_restore(mCr);
    return;
  }
  if (strip) {
    // The rows the bounds show, and as many again as the resampling filter
    // reaches beyond them (more where the image is shrunk).
    double dx = 0.0, dy = 1.0;
    cairo_user_to_device_distance(mCr, &dx, &dy);
    // How many device pixels one bitmap row spans. The floor keeps the division below finite.
    const double devicePerPixel = std::max(std::hypot(dx, dy), 1e-3);
    // At half size the span is 0.5, which gives ceil(8) + 2 = 10 extra rows. When the image is
    // enlarged the span counts as 1, which gives 6.
    const int reach = int(std::ceil(4.0 / std::min(devicePerPixel, 1.0))) + 2;
    source = strip->Compose(int(std::floor(double(srcY) * k)) - reach,
                            int(std::ceil((double(srcY) + double(bounds.H())) * k)) + reach);
  }
  cairo_set_source_surface(mCr, source, 0.0, 0.0);
  // BEST resamples with a cubic kernel; pixel-exact placements stay exact.
  cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_BEST);
  cairo_pattern_set_extend(cairo_get_source(mCr), CAIRO_EXTEND_PAD);
  cairo_set_operator(mCr, OperatorFor(blend));
  cairo_paint_with_alpha(mCr, alpha);
  cairo_restore(mCr);
  // Trim runs after cairo_restore, when the context no longer holds the composed surface as its
  // source.
  if (strip) strip->Trim();
}

// ---------------------------------------------------------------- fonts and text

bool IGfxBackend::LoadAPIFont(const char* fontID, PlatformFont& font) {
  if (!fontID) return false;
  FontCache& cache = FontCache::Instance();
  // One lock covers both the lookup and the insert, so two editors loading the same ID do not both
  // add it.
  std::lock_guard lock(cache.Mutex());
  if (cache.FindLocked(fontID)) return true;
  std::unique_ptr<IFontData> data = font.GetFontData();
  // Rejects data that PrepareText could not scale, namely zero units per em or a non-positive
  // ascender-to-descender span, because it divides by both.
  if (!data || data->GetSize() == 0 || data->GetFaceIdx() < 0 || data->GetUnitsPerEM() == 0 ||
      data->GetAscender() - data->GetDescender() <= 0) {
    return false;
  }
  return cache.AddLocked(fontID, std::move(data));
}

bool IGfxBackend::PrepareText(cairo_t* cr, const IText& text, const char* str, const IRECT& bounds,
                              TextLayout& layout) {
  // FindLocked requires the caller to hold the cache mutex; both DoMeasureText and DoDrawText take
  // it.
  const FontCache::Entry* entry = FontCache::Instance().FindLocked(text.font);
  if (!entry || !entry->data || !entry->face) return false;
  const IFontData& info = *entry->data;
  const double unitsPerEm = info.GetUnitsPerEM();
  const double ascender = info.GetAscender(), descender = info.GetDescender();
  if (unitsPerEm <= 0.0 || ascender - descender <= 0.0) return false;

  // The style's size is the distance from ascender to descender.
  const double size = text.size;
  // With 1000 units per em, ascender 900, descender -300 and size 14, the em size is 14 x 1000 /
  // 1200 = 11.67.
  const double emSize = size * unitsPerEm / (ascender - descender);
  cairo_set_font_face(cr, entry->face);
  cairo_set_font_size(cr, emSize);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);  // subpixel positions
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  cairo_text_extents_t extents;
  cairo_text_extents(cr, str, &extents);
  const double w = extents.x_advance;
  // With 1000 units per em, ascender 800, descender -200 and size 14, a is -11.2 and d is 2.8.
  const double a = -ascender / unitsPerEm * emSize;   // upward, negative
  const double d = -descender / unitsPerEm * emSize;  // downward, positive

  double x = bounds.L;
  if (text.align == kAlignCenter) x = (bounds.L + bounds.R) / 2.0 - w / 2.0;
  if (text.align == kAlignFar) x = bounds.R - w;
  // For top alignment the baseline sits one ascent below the top: T + 11.2.
  double y = bounds.T - a;
  // The box is centred. With T 0 and B 40, y = 20 - 2.8 + 7 = 24.2, so the box spans 13 to 27
  // around 20.
  if (text.valign == kVAlignMiddle) y = (bounds.T + bounds.B) / 2.0 - d + size / 2.0;
  if (text.valign == kVAlignBottom) y = bounds.B - d;

  layout.x = float(x);
  layout.y = float(y);
  layout.width = float(w);
  // The box is exactly size tall, because d - a equals size.
  layout.box = IRECT(float(x), float(y + a), float(x + w), float(y + a + size));
  return true;
}

float IGfxBackend::DoMeasureText(const IText& text, const char* str, IRECT& bounds) {
  std::lock_guard lock(FontCache::Instance().Mutex());
  TextLayout layout;
  if (!PrepareText(mMeasureCr, text, str, bounds, layout)) {
    bounds = IRECT();
    return 0.f;
  }
  // Clearing the face means the long-lived measuring context holds no reference to a cached face.
  cairo_set_font_face(mMeasureCr, nullptr);
  bounds = layout.box;
  return layout.box.W();
}

void IGfxBackend::DoDrawText(const IText& text, const char* str, const IRECT& bounds,
                             const IBlend* blend) {
  if (!mCr) return;
  std::lock_guard lock(FontCache::Instance().Mutex());
  // Save and restore bracket the font, rotation and paint settings, so the caller's state is
  // unchanged.
  cairo_save(mCr);
  TextLayout layout;
  if (PrepareText(mCr, text, str, bounds, layout)) {
    if (text.angle != 0.f) {
      // Rotate about the centre of the text's box.
      cairo_translate(mCr, layout.box.MW(), layout.box.MH());
      // With y pointing down, a positive angle in degrees turns the text clockwise.
      cairo_rotate(mCr, double(text.angle) * M_PI / 180.0);
      cairo_translate(mCr, -layout.box.MW(), -layout.box.MH());
    }
    ApplyPaint(text.FGColor, blend);
    cairo_new_path(mCr);
    cairo_move_to(mCr, layout.x, layout.y);
    cairo_show_text(mCr, str);
  }
  cairo_restore(mCr);
}

}  // namespace trellis::gfx
