// Highway's vector exp and log for AVX2+FMA. This file alone is compiled with
// -march=haswell -maes -mpclmul (Highway's AVX2 target also asks for AES and
// CLMUL; without them it silently falls back to 2-lane SSSE3), and it is only
// called after a CPU check. Highway's math is header-only, so the module needs
// no Highway library at run time.
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "plugin/dsp/VectorMath.h"

#if HWY_STATIC_TARGET != HWY_AVX2
#error "VectorMathAvx2.cpp must be compiled for Highway's AVX2 target"
#endif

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

void ExpAvx2(const double* x, double* y, int n) noexcept {
  ForEachVector(x, y, n, [](auto d, auto v) { return hn::Exp(d, v); });
}

void LogAvx2(const double* x, double* y, int n) noexcept {
  ForEachVector(x, y, n, [](auto d, auto v) { return hn::Log(d, v); });
}

}  // namespace

const Kernels& Avx2KernelsUnchecked() noexcept {
  static constexpr Kernels kAvx2{&ExpAvx2, &LogAvx2, "AVX2"};
  return kAvx2;
}

const char* Avx2HighwayTargetName() noexcept { return hwy::TargetName(HWY_STATIC_TARGET); }

}  // namespace quillmere::vmath
