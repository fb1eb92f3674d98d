// Value types shared by the graphics context, the drawing backend, the window
// and the controls: rectangles, colours, blending, text style, pointer and key
// events, cursors and loaded bitmaps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace trellis {

// One key event; VK is a Windows-style virtual key code (0: none).
struct IKeyPress {
  int VK = 0;
  char utf8[5] = {};
  bool S = false, C = false, A = false;

  IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool shift = false, bool ctrl = false, bool alt = false)
      : VK(vk), S(shift), C(ctrl), A(alt) {
    if (text) std::strncpy(utf8, text, 4);
  }
};

}  // namespace trellis

namespace trellis::gfx {

// A rectangle in editor points. All-zero is the empty rectangle: it contains and
// intersects nothing.
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static IRECT MakeXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  float Area() const { return W() * H(); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }

  bool Contains(float x, float y) const {
    return !Empty() && x >= L && x < R && y >= T && y < B;
  }
  bool Contains(const IRECT& r) const {
    return !Empty() && !r.Empty() && r.L >= L && r.R <= R && r.T >= T && r.B <= B;
  }
  bool Intersects(const IRECT& r) const {
    return !Empty() && !r.Empty() && L < r.R && r.L < R && T < r.B && r.T < B;
  }
  // The overlap, or the empty rectangle when there is none.
  IRECT Intersect(const IRECT& r) const {
    if (!Intersects(r)) return {};
    return {std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B)};
  }
  IRECT Union(const IRECT& r) const {
    if (Empty()) return r;
    if (r.Empty()) return *this;
    return {std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B)};
  }
  IRECT GetPadded(float padding) const {
    return {L - padding, T - padding, R + padding, B + padding};
  }
  IRECT GetTranslated(float x, float y) const { return {L + x, T + y, R + x, B + y}; }
  // Outward to whole pixels at `scale` pixels per point.
  IRECT GetPixelAligned(float scale) const {
    return {std::floor(L * scale) / scale, std::floor(T * scale) / scale,
            std::ceil(R * scale) / scale, std::ceil(B * scale) / scale};
  }
  IRECT GetCentredInside(float w, float h) const {
    return {MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h};
  }
  bool operator==(const IRECT& r) const { return L == r.L && T == r.T && R == r.R && B == r.B; }
  bool operator!=(const IRECT& r) const { return !(*this == r); }
};

// Alpha first, each 0..255.
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;
  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& c) const { return A == c.A && R == c.R && G == c.G && B == c.B; }
};

inline const IColor COLOR_BLACK{255, 0, 0, 0};
inline const IColor COLOR_WHITE{255, 255, 255, 255};
inline const IColor COLOR_TRANSPARENT{0, 0, 0, 0};

enum EBlend : int32_t {
  kBlendDefault = 0,  // source-over
  kBlendSourceIn,
  kBlendSourceOut,
  kBlendSourceAtop,
  kBlendDestOver,
  kBlendDestIn,
  kBlendDestOut,
  kBlendDestAtop,
  kBlendAdd,
  kBlendXOR,
};

struct IBlend {
  EBlend method = kBlendDefault;
  float weight = 1.f;  // multiplies the colour's alpha
  IBlend() = default;
  IBlend(EBlend m, float w = 1.f) : method(m), weight(w) {}
};

enum EAlign : int32_t { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum EVAlign : int32_t { kVAlignTop = 0, kVAlignMiddle = 1, kVAlignBottom = 2 };

struct IText {
  char font[64] = "Roboto-Regular";
  float size = 14.f;
  IColor FGColor = COLOR_BLACK;
  IColor TextEntryBGColor = COLOR_WHITE;
  IColor TextEntryFGColor = COLOR_BLACK;
  float angle = 0.f;  // degrees
  EAlign align = kAlignCenter;
  EVAlign valign = kVAlignMiddle;

  IText() = default;
  IText(float textSize, const IColor& color, const char* fontID = nullptr, EAlign a = kAlignCenter,
        EVAlign va = kVAlignMiddle, float angleDegrees = 0.f)
      : size(textSize), FGColor(color), angle(angleDegrees), align(a), valign(va) {
    if (fontID) {
      std::strncpy(font, fontID, sizeof font - 1);
      font[sizeof font - 1] = '\0';
    }
  }
};

inline const IText DEFAULT_TEXT{};

struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false, T = false;
  uintptr_t touchID = 0;  // 0: the mouse
  float touchRadius = 0.f;
};

struct IMouseInfo {
  float x = 0.f, y = 0.f, dX = 0.f, dY = 0.f;
  IMouseMod ms;
};

enum ECursor : int32_t {
  kCursorArrow = 0,
  kCursorIBeam,
  kCursorWait,
  kCursorCross,
  kCursorUpArrow,
  kCursorSizeNWSE,
  kCursorSizeNESW,
  kCursorSizeWE,
  kCursorSizeNS,
  kCursorSizeAll,
  kCursorNo,
  kCursorHand,
  kCursorAppStarting,
  kCursorHelp,
};

enum ETextStyle : int32_t { kTextStyleNormal = 0, kTextStyleBold = 1, kTextStyleItalic = 2 };

// A backend image: pixel size, the density it holds (pixel scale) and the draw
// scale it was rendered at. Owned by the bitmap cache.
class APIBitmap {
 public:
  APIBitmap(int widthPx, int heightPx, float pixelScale, float drawScale)
      : mWidthPx(widthPx), mHeightPx(heightPx), mScale(pixelScale), mDrawScale(drawScale) {}
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetWidth() const { return mWidthPx; }
  int GetHeight() const { return mHeightPx; }
  float GetScale() const { return mScale; }
  float GetDrawScale() const { return mDrawScale; }

 private:
  int mWidthPx, mHeightPx;
  float mScale, mDrawScale;
};

// A loaded image as controls see it: size in points and its frame layout.
struct IBitmap {
  APIBitmap* api = nullptr;  // not owned
  int W = 0, H = 0;          // points: pixel size / pixel scale
  int N = 1;                 // frames
  bool framesAreHorizontal = false;
  std::string resourceName;

  IBitmap() = default;
  IBitmap(APIBitmap* bitmap, int frames, bool horizontal, const std::string& name)
      : api(bitmap), N(frames), framesAreHorizontal(horizontal), resourceName(name) {
    if (bitmap) {
      W = int(float(bitmap->GetWidth()) / bitmap->GetScale());
      H = int(float(bitmap->GetHeight()) / bitmap->GetScale());
    }
  }
  bool IsValid() const { return api != nullptr; }
  int FrameWidth() const { return framesAreHorizontal && N > 0 ? W / N : W; }
  int FrameHeight() const { return !framesAreHorizontal && N > 0 ? H / N : H; }
  float GetDrawScale() const { return api ? api->GetDrawScale() : 1.f; }
};

}  // namespace trellis::gfx
