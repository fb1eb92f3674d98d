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
  using Coefficient = __m512d;
  static Coefficient Broadcast(const double* p) noexcept { return _mm512_set1_pd(*p); }
  static Row MultiplyAdd(Coefficient c, Row x, Row acc) noexcept { return _mm512_fmadd_pd(c, x, acc); }
};

#include "plugin/dsp/FirLaneKernels.inl"

// The full-mask forms: GCC 12 warns about the undefined source vector the
// plain intrinsics pass (a false alarm that -Werror would turn into an error).
inline __m512d UnpackLow(__m512d a, __m512d b) noexcept { return _mm512_mask_unpacklo_pd(a, 0xFF, a, b); }
inline __m512d UnpackHigh(__m512d a, __m512d b) noexcept { return _mm512_mask_unpackhi_pd(a, 0xFF, a, b); }
template <int imm>
inline __m512d ShuffleQuarters(__m512d a, __m512d b) noexcept {
  return _mm512_mask_shuffle_f64x2(a, 0xFF, a, b, imm);
}

// v[k] becomes column k of the 8 x 8 block whose rows v held.
inline void Transpose8(__m512d v[8]) noexcept {
  __m512d t[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = UnpackLow(v[k], v[k + 1]);      // rows k, k+1 at columns 0, 2, 4, 6
    t[k + 1] = UnpackHigh(v[k], v[k + 1]);  // ... at columns 1, 3, 5, 7
  }
  const __m512i low = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const __m512i high = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  __m512d u[8];
  for (int half = 0; half < 8; half += 4) {
    // Rows half .. half + 3 at columns {0, 4}, {1, 5}, {2, 6}, {3, 7}.
    u[half + 0] = _mm512_permutex2var_pd(t[half], low, t[half + 2]);
    u[half + 1] = _mm512_permutex2var_pd(t[half + 1], low, t[half + 3]);
    u[half + 2] = _mm512_permutex2var_pd(t[half], high, t[half + 2]);
    u[half + 3] = _mm512_permutex2var_pd(t[half + 1], high, t[half + 3]);
  }
  for (int k = 0; k < 4; ++k) {
    v[k] = ShuffleQuarters<0x44>(u[k], u[k + 4]);
    v[k + 4] = ShuffleQuarters<0xEE>(u[k], u[k + 4]);
  }
}

}  // namespace

void GatherLanesAvx512(const double* const* runs, int stride, int rows, double* x) noexcept {
  int t = 0;
  if (stride == 1 || stride == 2) {
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    for (; t + 8 <= rows; t += 8) {
      __m512d v[8];
      for (int l = 0; l < kLanes; ++l) {
        const double* run = runs[l] + static_cast<std::ptrdiff_t>(t) * stride;
        v[l] = stride == 1 ? _mm512_loadu_pd(run)
                           : _mm512_permutex2var_pd(_mm512_loadu_pd(run), evens, _mm512_loadu_pd(run + 8));
      }
      Transpose8(v);
      for (int k = 0; k < 8; ++k) _mm512_storeu_pd(x + (t + k) * kLanes, v[k]);
    }
  }
  for (; t < rows; ++t)
    for (int l = 0; l < kLanes; ++l) x[t * kLanes + l] = runs[l][static_cast<std::ptrdiff_t>(t) * stride];
}

void ShiftLanesAvx512(double* x, int shift, int historyRows, int groups, const double* const* firsts,
                      int stride) noexcept {
  if (groups != 1 && groups != 2) {
    // Not a shape the converter uses: lane by lane.
    const int groupSize = kLanes / groups;
    for (int t = historyRows - 1; t >= 0; --t)
      for (int g = 0; g < groups; ++g) {
        x[t * kLanes + g * groupSize] = firsts[g][static_cast<std::ptrdiff_t>(t) * stride];
        for (int s = 1; s < groupSize; ++s)
          x[t * kLanes + g * groupSize + s] = x[(t + shift) * kLanes + g * groupSize + s - 1];
      }
    return;
  }
  // Index 8 and up picks from the vector of first lanes.
  const __m512i up = groups == 1 ? _mm512_set_epi64(6, 5, 4, 3, 2, 1, 0, 8)
                                 : _mm512_set_epi64(6, 5, 4, 12, 2, 1, 0, 8);
  const double* first0 = firsts[0];
  const double* first1 = groups == 2 ? firsts[1] : firsts[0];
  for (int t = historyRows - 1; t >= 0; --t) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(t) * stride;
    const __m512d newFirsts = _mm512_set_pd(0.0, 0.0, 0.0, first1[at], 0.0, 0.0, 0.0, first0[at]);
    _mm512_storeu_pd(x + t * kLanes,
                     _mm512_permutex2var_pd(_mm512_loadu_pd(x + (t + shift) * kLanes), up, newFirsts));
  }
}

void ScatterLanesAvx512(const double* y, std::ptrdiff_t phaseStride, int phases, int rows,
                        double* const* outputs) noexcept {
  int i = 0;
  if (phases == 1 || phases == 2) {
    const __m512i first = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i second = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    for (; i + 8 <= rows; i += 8) {
      __m512d v[8];
      for (int k = 0; k < 8; ++k) v[k] = _mm512_loadu_pd(y + (i + k) * kLanes);
      Transpose8(v);
      if (phases == 1) {
        for (int l = 0; l < kLanes; ++l) _mm512_storeu_pd(outputs[l] + i, v[l]);
        continue;
      }
      __m512d w[8];
      for (int k = 0; k < 8; ++k) w[k] = _mm512_loadu_pd(y + phaseStride + (i + k) * kLanes);
      Transpose8(w);
      for (int l = 0; l < kLanes; ++l) {
        _mm512_storeu_pd(outputs[l] + 2 * i, _mm512_permutex2var_pd(v[l], first, w[l]));
        _mm512_storeu_pd(outputs[l] + 2 * i + 8, _mm512_permutex2var_pd(v[l], second, w[l]));
      }
    }
  }
  for (; i < rows; ++i)
    for (int l = 0; l < kLanes; ++l)
      for (int p = 0; p < phases; ++p) outputs[l][i * phases + p] = y[p * phaseStride + i * kLanes + l];
}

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
