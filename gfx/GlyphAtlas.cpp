/*
 * Rasterises single characters from a cached font face into one row of padded coverage cells, and
 * blends those cells into a PixelCanvas. Prepare finds or loads the face under the font cache's
 * lock and derives the em size from the wanted line height. It then measures each character's
 * advance with cairo, draws each character into its own cell of an A8 surface, and copies that
 * surface into mMask without cairo's row padding. Measure and Draw only walk mGlyphs and mMask, so
 * nothing is drawn until a Prepare succeeds. Repeating a request returns the earlier result
 * without touching the font.
 */
#include "gfx/GlyphAtlas.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "gfx/FontCache.h"
#include "gfx/GfxTypes.h"
#include "gfx/linux/LinuxFontLoader.h"

namespace trellis::gfx {

namespace {

// Room around each glyph's advance for ink that reaches past it (side
// bearings, antialiased edges).
constexpr int kPad = 2;

// Rejects data whose units per em or ascender minus descender would make Prepare's em-size formula
// divide by zero or flip sign.
bool Usable(const IFontData* data) {
  return data && data->GetSize() > 0 && data->GetFaceIdx() >= 0 && data->GetUnitsPerEM() > 0 &&
         data->GetAscender() - data->GetDescender() > 0;
}

// The cached face for `id`, made from `font` when the cache lacks it.
const FontCache::Entry* FaceLocked(FontCache& cache, const char* id, PlatformFontPtr (*load)(const char*),
                                   const char* what) {
  // A face already cached under `id` wins, even when `what` names another file or family.
  if (const FontCache::Entry* entry = cache.FindLocked(id)) return entry;
  if (!what) return nullptr;
  PlatformFontPtr font = load(what);
  if (!font) return nullptr;
  std::unique_ptr<IFontData> data = font->GetFontData();
  // AddLocked takes the data and reports only success, so the entry is looked up again.
  if (!Usable(data.get()) || !cache.AddLocked(id, std::move(data))) return nullptr;
  return cache.FindLocked(id);
}

PlatformFontPtr LoadFamily(const char* family) { return linux_fonts::LoadByFamily(family, kTextStyleNormal); }

}  // namespace

bool GlyphAtlas::Prepare(const GlyphFont& font, const char* characters, int lineHeightPx) {
  const size_t count = std::strlen(characters);
  // Asked as before: what it was, a failure included (no font is looked for
  // again at every call).
  if (lineHeightPx == mLineHeight && mCharacters.size() == count &&
      std::memcmp(mCharacters.data(), characters, count) == 0)
    return Ready();
  // Clearing first leaves the atlas not Ready if a later step fails, while the stored request
  // makes the same failing call return false at once.
  mGlyphs.clear();
  mCharacters.assign(characters, characters + count);
  mLineHeight = lineHeightPx;
  if (lineHeightPx <= 0 || count == 0) return false;

  FontCache& cache = FontCache::Instance();
  // The lock is held until Prepare returns, through the rasterising that uses the shared face.
  std::lock_guard lock(cache.Mutex());
  const FontCache::Entry* entry = FaceLocked(cache, font.fontID, linux_fonts::LoadFromFile, font.fileName);
  if (!entry && font.fallbackFamily) entry = FaceLocked(cache, font.fallbackFamily, LoadFamily, font.fallbackFamily);
  if (!entry || !Usable(entry->data) || !entry->face) return false;

  // As the editor sizes text: the line is the distance from ascender to descender.
  const double unitsPerEm = entry->data->GetUnitsPerEM();
  const double ascender = entry->data->GetAscender(), descender = entry->data->GetDescender();
  // Example: a 20-pixel line, 1000 units per em, ascender 800 and descender -200 give emSize 20
  // and an ascent of 16.
  const double emSize = lineHeightPx * unitsPerEm / (ascender - descender);
  mAscent = static_cast<int>(std::lround(ascender / unitsPerEm * emSize));

  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);  // whole-pixel advances
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  auto setFont = [&](cairo_t* cr) {
    cairo_set_font_face(cr, entry->face);
    cairo_set_font_size(cr, emSize);
    cairo_set_font_options(cr, options);
  };

  // Measure, then draw every glyph into its cell of one coverage mask.
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* measure = cairo_create(probe);
  setFont(measure);
  std::vector<Glyph> glyphs;
  int x = 0;
  for (size_t i = 0; i < count; ++i) {
    const char text[2] = {characters[i], '\0'};
    cairo_text_extents_t extents;
    cairo_text_extents(measure, text, &extents);
    const int advance = static_cast<int>(std::lround(extents.x_advance));
    glyphs.push_back({characters[i], x, advance});
    // Each cell is the advance plus kPad on both sides; advances 9 and 7 give cells at 0 and 13
    // and a mask 24 wide.
    x += advance + 2 * kPad;
  }
  const bool measured = cairo_status(measure) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(measure);
  cairo_surface_destroy(probe);

  // kPad extra rows above and below catch ink that reaches past the ascender or descender.
  const int rows = lineHeightPx + 2 * kPad;
  cairo_surface_t* surface = measured && x > 0 ? cairo_image_surface_create(CAIRO_FORMAT_A8, x, rows) : nullptr;
  if (surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    setFont(cr);
    for (const Glyph& g : glyphs) {
      const char text[2] = {g.character, '\0'};
      cairo_move_to(cr, g.cellX + kPad, kPad + mAscent);
      cairo_show_text(cr, text);
    }
    cairo_surface_flush(surface);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
      const int stride = cairo_image_surface_get_stride(surface);
      const uint8_t* data = cairo_image_surface_get_data(surface);
      // Copying row by row drops cairo's stride, leaving exactly x bytes per row, which Draw's r *
      // mMaskWidth indexing relies on.
      mMask.resize(static_cast<size_t>(x) * static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r)
        std::memcpy(&mMask[static_cast<size_t>(r * x)], data + static_cast<ptrdiff_t>(r) * stride,
                    static_cast<size_t>(x));
      mMaskWidth = x;
      // Glyphs are kept only when drawing succeeded, so Ready implies a filled mask.
      mGlyphs = std::move(glyphs);
    }
    cairo_destroy(cr);
  }
  if (surface) cairo_surface_destroy(surface);
  cairo_font_options_destroy(options);
  return Ready();
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(char c) const noexcept {
  for (const Glyph& g : mGlyphs)
    if (g.character == c) return &g;
  return nullptr;
}

int GlyphAtlas::Measure(const char* text) const noexcept {
  int width = 0;
  // Missing characters add nothing, as in Draw, which skips them without moving the pen.
  for (const char* c = text; *c; ++c)
    if (const Glyph* g = Find(*c)) width += g->advance;
  return width;
}

void GlyphAtlas::Draw(PixelCanvas& canvas, const char* text, int x, int top, PixelColour colour) const noexcept {
  const int rows = mLineHeight + 2 * kPad;
  for (const char* c = text; *c; ++c) {
    const Glyph* g = Find(*c);
    if (!g) continue;
    const int cellWidth = g->advance + 2 * kPad;
    for (int r = 0; r < rows; ++r) {
      // The cell starts kPad left of and above the pen, matching where Prepare drew it.
      const uint8_t* coverage = &mMask[static_cast<size_t>(r * mMaskWidth + g->cellX)];
      for (int k = 0; k < cellWidth; ++k)
        if (coverage[k]) canvas.BlendPixel(x - kPad + k, top - kPad + r, colour, coverage[k] / 255.0f);
    }
    // The pen moves by the advance only, so padding of neighbouring cells overlaps and blends on
    // the same pixels.
    x += g->advance;
  }
}

}  // namespace trellis::gfx
