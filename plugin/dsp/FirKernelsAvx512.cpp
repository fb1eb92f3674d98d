// AVX-512 correlation kernel: the AVX2 kernel's scheme on eight-lane vectors,
// which halves the instructions per multiply-add (loads, FMAs, loop
// overhead). This file alone is compiled with -mavx512f -mavx2 -mfma and is
// only called after a CPU check; like the AVX2 file it includes no library
// header with inline functions.
#include "plugin/dsp/FirKernels.h"

#include <immintrin.h>

namespace quillmere::fir {
namespace {

// 8 x `vectors` consecutive outputs; every product fused, in the same order as
// in the other kernels, so each output is bit-identical whichever group (or
// kernel width) computed it.
template <int vectors>
inline void CorrelateGroupAvx512(const double* coeffs, int taps, int streams, const double* x,
                                 std::ptrdiff_t streamStride, double* y) noexcept {
  __m512d acc[vectors];
  for (int v = 0; v < vectors; ++v) acc[v] = _mm512_setzero_pd();
  for (int s = 0; s < streams; ++s) {
    const double* c = coeffs + static_cast<std::ptrdiff_t>(s) * taps;
    const double* xs = x + s * streamStride;
    for (int j = 0; j < taps; ++j) {
      const __m512d coefficient = _mm512_set1_pd(c[j]);
      for (int v = 0; v < vectors; ++v)
        acc[v] = _mm512_fmadd_pd(coefficient, _mm512_loadu_pd(xs + j + 8 * v), acc[v]);
    }
  }
  for (int v = 0; v < vectors; ++v) _mm512_storeu_pd(y + 8 * v, acc[v]);
}

// The last group of four outputs.
inline void CorrelateQuad(const double* coeffs, int taps, int streams, const double* x, std::ptrdiff_t streamStride,
                          double* y) noexcept {
  __m256d acc = _mm256_setzero_pd();
  for (int s = 0; s < streams; ++s) {
    const double* c = coeffs + static_cast<std::ptrdiff_t>(s) * taps;
    const double* xs = x + s * streamStride;
    for (int j = 0; j < taps; ++j) acc = _mm256_fmadd_pd(_mm256_broadcast_sd(c + j), _mm256_loadu_pd(xs + j), acc);
  }
  _mm256_storeu_pd(y, acc);
}

struct Ops {
  using Row = __m512d;
  static Row Zero() noexcept { return _mm512_setzero_pd(); }
  static Row Load(const double* p) noexcept { return _mm512_loadu_pd(p); }
  static void Store(double* p, Row v) noexcept { _mm512_storeu_pd(p, v); }
  static Row MultiplyAdd(const double* coefficient, Row x, Row acc) noexcept {
    return _mm512_fmadd_pd(_mm512_set1_pd(*coefficient), x, acc);
  }
};

#include "plugin/dsp/FirLaneKernels.inl"

}  // namespace

void CorrelateLanesAvx512(const double* coeffs, int taps, const double* x, double* y, int count,
                          bool accumulate) noexcept {
  static_assert(kLanes == 8, "one AVX-512 vector per row");
  CorrelateLanesWith<8, 4>(coeffs, taps, x, y, count, accumulate);
}

void CorrelateAvx512(const double* coeffs, int taps, int streams, const double* x, std::ptrdiff_t streamStride,
                     double* y, int count) noexcept {
  static_assert(kCorrelateGroup == 4, "the tail runs in groups of four");
  int m = 0;
  for (; m + 32 <= count; m += 32) CorrelateGroupAvx512<4>(coeffs, taps, streams, x + m, streamStride, y + m);
  for (; m + 8 <= count; m += 8) CorrelateGroupAvx512<1>(coeffs, taps, streams, x + m, streamStride, y + m);
  for (; m < count; m += 4) CorrelateQuad(coeffs, taps, streams, x + m, streamStride, y + m);
}

}  // namespace quillmere::fir
