// Highway's vector exp and log over arrays, for one static Highway target:
// included by VectorMathAvx2.cpp and VectorMathAvx512.cpp, each compiled for
// its instruction set and called only after a CPU check. Highway's math is
// header-only, so the module needs no Highway library at run time. The
// including file defines VANTOR_VMATH_NAME and the names of its two entry
// points, VANTOR_VMATH_KERNELS_FN and VANTOR_VMATH_TARGET_NAME_FN.
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "plugin/dsp/VectorMath.h"

namespace quillmere::vmath {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Full vectors, then one partial vector read and written through a small
// stack copy, so no lane ever touches memory outside [0, n).
template <class Op>
inline void ForEachVector(const double* x, double* y, int n, Op op) noexcept {
  const hn::ScalableTag<double> d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  int i = 0;
  for (; i + lanes <= n; i += lanes) hn::StoreU(op(d, hn::LoadU(d, x + i)), d, y + i);
  if (i == n) return;
  HWY_ALIGN double tail[HWY_LANES(double)] = {};
  for (int k = 0; k < n - i; ++k) tail[k] = x[i + k];
  // Unused lanes hold 1: a harmless argument for both functions.
  for (int k = n - i; k < lanes; ++k) tail[k] = 1.0;
  hn::Store(op(d, hn::Load(d, tail)), d, tail);
  for (int k = 0; k < n - i; ++k) y[i + k] = tail[k];
}

void ExpVector(const double* x, double* y, int n) noexcept {
  ForEachVector(x, y, n, [](auto d, auto v) { return hn::Exp(d, v); });
}

void LogVector(const double* x, double* y, int n) noexcept {
  ForEachVector(x, y, n, [](auto d, auto v) { return hn::Log(d, v); });
}

}  // namespace

const Kernels& VANTOR_VMATH_KERNELS_FN() noexcept {
  static constexpr Kernels kKernels{&ExpVector, &LogVector, VANTOR_VMATH_NAME};
  return kKernels;
}

const char* VANTOR_VMATH_TARGET_NAME_FN() noexcept { return hwy::TargetName(HWY_STATIC_TARGET); }

}  // namespace quillmere::vmath
