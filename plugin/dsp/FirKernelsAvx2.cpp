// AVX2+FMA correlation kernel. This file is compiled with -mavx2 -mfma and
// is only called after a CPU check. It includes no library header with inline
// functions, so no AVX2-compiled copy of a shared inline function can end up
// in the baseline code through the linker.
#include "plugin/dsp/FirKernels.h"

#include <immintrin.h>

namespace quillmere::fir {
namespace {

// 4 x `vectors` consecutive outputs. Eight accumulators cover the FMA latency
// of two units (4 cycles x 2); every product is fused, also in the short groups
// at the end, so the result for an output never depends on the group it fell in.
template <int vectors>
inline void CorrelateGroupAvx2(const double* coeffs, int taps, int streams, const double* x,
                               std::ptrdiff_t streamStride, double* y) noexcept {
  __m256d acc[vectors];
  for (int v = 0; v < vectors; ++v) acc[v] = _mm256_setzero_pd();
  for (int s = 0; s < streams; ++s) {
    const double* c = coeffs + static_cast<std::ptrdiff_t>(s) * taps;
    const double* xs = x + s * streamStride;
    for (int j = 0; j < taps; ++j) {
      const __m256d coefficient = _mm256_broadcast_sd(c + j);
      for (int v = 0; v < vectors; ++v)
        acc[v] = _mm256_fmadd_pd(coefficient, _mm256_loadu_pd(xs + j + 4 * v), acc[v]);
    }
  }
  for (int v = 0; v < vectors; ++v) _mm256_storeu_pd(y + 4 * v, acc[v]);
}

struct Ops {
  struct Row {
    __m256d low, high;
  };
  static Row Zero() noexcept { return {_mm256_setzero_pd(), _mm256_setzero_pd()}; }
  static Row Load(const double* p) noexcept { return {_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)}; }
  static void Store(double* p, Row v) noexcept {
    _mm256_storeu_pd(p, v.low);
    _mm256_storeu_pd(p + 4, v.high);
  }
  using Coefficient = __m256d;
  static Coefficient Broadcast(const double* p) noexcept { return _mm256_broadcast_sd(p); }
  static Row MultiplyAdd(Coefficient c, Row x, Row acc) noexcept {
    return {_mm256_fmadd_pd(c, x.low, acc.low), _mm256_fmadd_pd(c, x.high, acc.high)};
  }
};

#include "plugin/dsp/FirLaneKernels.inl"

}  // namespace

void CorrelateLanesAvx2(const double* coeffs, int taps, const double* x, double* y, int count,
                        bool accumulate) noexcept {
  static_assert(kLanes == 8, "two AVX2 vectors per row");
  CorrelateLanesWith<4, 2>(coeffs, taps, x, y, count, accumulate);
}

void CorrelateAvx2(const double* coeffs, int taps, int streams, const double* x,
                   std::ptrdiff_t streamStride, double* y, int count) noexcept {
  static_assert(kCorrelateGroup == 4, "one AVX2 vector per group");
  int m = 0;
  for (; m + 32 <= count; m += 32) CorrelateGroupAvx2<8>(coeffs, taps, streams, x + m, streamStride, y + m);
  for (; m + 8 <= count; m += 8) CorrelateGroupAvx2<2>(coeffs, taps, streams, x + m, streamStride, y + m);
  for (; m < count; m += 4) CorrelateGroupAvx2<1>(coeffs, taps, streams, x + m, streamStride, y + m);
}

}  // namespace quillmere::fir
