// Geometry helpers for paths: the 2 x 3 affine transform and the fill and stroke
// options that the backend maps onto its library.
#pragma once

#include <cmath>

namespace trellis::gfx {

// x' = xx * x + xy * y + tx, y' = yx * x + yy * y + ty
struct IMatrix {
  double xx = 1, yx = 0, xy = 0, yy = 1, tx = 0, ty = 0;

  IMatrix() = default;
  IMatrix(double a, double b, double c, double d, double e, double f)
      : xx(a), yx(b), xy(c), yy(d), tx(e), ty(f) {}

  // The transform that applies `this` first and `after` second.
  IMatrix Then(const IMatrix& after) const {
    return {after.xx * xx + after.xy * yx, after.yx * xx + after.yy * yx,
            after.xx * xy + after.xy * yy, after.yx * xy + after.yy * yy,
            after.xx * tx + after.xy * ty + after.tx, after.yx * tx + after.yy * ty + after.ty};
  }
  IMatrix& Translate(double x, double y) { return *this = IMatrix(1, 0, 0, 1, x, y).Then(*this); }
  IMatrix& Scale(double x, double y) { return *this = IMatrix(x, 0, 0, y, 0, 0).Then(*this); }
  IMatrix& Rotate(double degrees) {
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    return *this = IMatrix(c, s, -s, c, 0, 0).Then(*this);
  }
  bool IsIdentity() const { return xx == 1 && yx == 0 && xy == 0 && yy == 1 && tx == 0 && ty == 0; }
};

enum ELineCap { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum ELineJoin { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum EFillRule { kFillWinding = 0, kFillEvenOdd = 1 };
enum EWinding { kWindingCW = 0, kWindingCCW = 1 };

struct IFillOptions {
  EFillRule fillRule = kFillWinding;
  bool preserve = false;
};

struct IStrokeOptions {
  static constexpr int kMaxDashes = 8;
  struct DashOptions {
    float lengths[kMaxDashes] = {};
    int count = 0;
    float offset = 0.f;
  };
  ELineCap capOption = kCapButt;
  ELineJoin joinOption = kJoinMiter;
  float miterLimit = 10.f;
  bool preserve = false;
  DashOptions dash;
};

}  // namespace trellis::gfx
