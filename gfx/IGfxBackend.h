// The drawing backend on cairo: one image surface the size of the editor window
// in pixels that controls draw into, PNG bitmaps, offscreen layers, and text
// through FreeType faces from the process-wide font cache. Presenting the
// surface on screen is left to the window (PresentRegions).
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "gfx/FilmStripImage.h"
#include "gfx/IGfxContext.h"

namespace trellis::gfx {

class IGfxBackend : public IGfxContext {
 public:
  // A decoded image or a layer: a cairo image surface (owned); or a film
  // strip held as its pieces, which has no surface of its own.
  class Bitmap : public APIBitmap {
   public:
    Bitmap(cairo_surface_t* surface, float pixelScale, float drawScale);
    Bitmap(std::unique_ptr<FilmStripImage> strip, float pixelScale);
    ~Bitmap() override;
    cairo_surface_t* Surface() const { return mSurface; }
    FilmStripImage* Strip() const { return mStrip.get(); }

   private:
    cairo_surface_t* mSurface = nullptr;
    std::unique_ptr<FilmStripImage> mStrip;
  };

  IGfxBackend(IGfxContextDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGfxBackend() override;

  using IGfxContext::DrawBitmap;

  // Creates the surface; no GPU or window is needed to draw offscreen.
  void OnViewInitialized(void* context) override;
  void OnViewDestroyed() override;
  void BeginFrame() override;
  void EndFrame() override;
  void DrawResize() override;

  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                  const IBlend* blend) override;
  const char* GetDrawingAPIStr() override { return "Cairo/OpenGL"; }
  bool BitmapExtSupported(const char* ext) override;
  void PathClear() override;
  void PathClose() override;
  void PathArc(float cx, float cy, float r, float startDegrees, float endDegrees,
               EWinding winding = kWindingCW) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override;
  void PathStroke(const IColor& color, float thickness, const IStrokeOptions& options = {},
                  const IBlend* blend = nullptr) override;
  void PathFill(const IColor& color, const IFillOptions& options = {},
                const IBlend* blend = nullptr) override;
  void PathTransformSetMatrix(const IMatrix& m) override;
  void SetClipRegion(const IRECT& r) override;
  APIBitmap* LoadAPIBitmap(const char* path, int scale) override;
  APIBitmap* LoadAPIBitmap(const char* name, const void* data, int size, int scale) override;
  APIBitmap* CreateAPIBitmap(int widthPx, int heightPx, float scale, float drawScale,
                             bool cacheable) override;
  bool LoadAPIFont(const char* fontID, PlatformFont& font) override;
  float DoMeasureText(const IText& text, const char* str, IRECT& bounds) override;
  void DoDrawText(const IText& text, const char* str, const IRECT& bounds,
                  const IBlend* blend) override;
  void UpdateLayer() override;

  // The window's surface (premultiplied ARGB, native order) and its size.
  cairo_surface_t* GetSurface() const { return mSurface; }
  int SurfaceWidth() const { return mSurfaceW; }
  int SurfaceHeight() const { return mSurfaceH; }
  // Premultiplied 0xAARRGGBB at pixel (x, y); 0 outside the surface.
  uint32_t PixelAt(int x, int y) const;

 protected:
  // The pixel rectangles drawn in the frame that just ended.
  const std::vector<IRECT>& FrameRegionsPx() const { return mFrameRegionsPx; }
  void ReleaseSurface();

 private:
  struct TextLayout {
    float x = 0.f, y = 0.f, width = 0.f;
    IRECT box;
  };
  // Sets the style's face and em size on `cr` and places the text. Call with the
  // font cache locked; false when the font is unknown.
  bool PrepareText(cairo_t* cr, const IText& text, const char* str, const IRECT& bounds,
                   TextLayout& layout);
  void ApplyPaint(const IColor& color, const IBlend* blend);
  void ApplyFinalMatrix();

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mMainCr = nullptr;
  cairo_t* mLayerCr = nullptr;
  cairo_t* mCr = nullptr;  // the current target: main surface or top layer
  cairo_surface_t* mMeasureSurface = nullptr;
  cairo_t* mMeasureCr = nullptr;
  int mSurfaceW = 0, mSurfaceH = 0;
  IMatrix mPathTransform, mClipTransform, mFinalTransform;
  std::vector<IRECT> mFrameRegionsPx;
};

}  // namespace trellis::gfx
