// Baseline correlation kernel and the run-time choice of kernel.
#include "plugin/dsp/FirKernels.h"

namespace quillmere::fir {

#if defined(VANTOR_DSP_HAVE_AVX2)
// Defined in FirKernelsAvx2.cpp and FirKernelsAvx512.cpp, the only files built
// with -mavx2 -mfma (and -mavx512f).
void CorrelateAvx2(const double* coeffs, int taps, int streams, const double* x,
                   std::ptrdiff_t streamStride, double* y, int count) noexcept;
void CorrelateAvx512(const double* coeffs, int taps, int streams, const double* x,
                     std::ptrdiff_t streamStride, double* y, int count) noexcept;
void CorrelateLanesAvx2(const double* coeffs, int taps, const double* x, double* y, int count,
                        bool accumulate) noexcept;
void CorrelateLanesAvx512(const double* coeffs, int taps, const double* x, double* y, int count,
                          bool accumulate) noexcept;
void GatherLanesAvx512(const double* const* runs, int stride, int rows, double* x) noexcept;
void ShiftLanesAvx512(double* x, int shift, int historyRows, int groups, const double* const* firsts,
                      int stride) noexcept;
void ScatterLanesAvx512(const double* y, std::ptrdiff_t phaseStride, int phases, int rows,
                        double* const* outputs) noexcept;
#endif

namespace {

// `width` consecutive outputs in local accumulators; with a constant width the
// compiler keeps them in vector registers (16 doubles = 8 SSE2 registers).
template <int width>
inline void CorrelateGroup(const double* coeffs, int taps, int streams, const double* x,
                           std::ptrdiff_t streamStride, double* y) noexcept {
  // Each output sums its products stream by stream and, within a stream, tap by tap in order, so
  // an output's sum does not depend on which group width computed it.
  double acc[width] = {};
  for (int s = 0; s < streams; ++s) {
    const double* c = coeffs + static_cast<std::ptrdiff_t>(s) * taps;
    const double* xs = x + s * streamStride;
    for (int j = 0; j < taps; ++j) {
      const double coefficient = c[j];
      // The output index is the innermost loop, so one coefficient scales `width` consecutive
      // inputs; that is the loop the compiler vectorises.
      for (int k = 0; k < width; ++k) acc[k] += coefficient * xs[j + k];
    }
  }
  // All `width` results are stored, including the ones past `count` in the last group, which
  // callers ignore.
  for (int k = 0; k < width; ++k) y[k] = acc[k];
}

// A row as eight separate doubles; each lane multiplies, then adds, as the
// baseline correlation does.
struct Ops {
  struct Row {
    double lane[kLanes];
  };
  static Row Zero() noexcept { return {}; }
  static Row Load(const double* p) noexcept {
    Row row;
    for (int l = 0; l < kLanes; ++l) row.lane[l] = p[l];
    return row;
  }
  static void Store(double* p, const Row& v) noexcept {
    for (int l = 0; l < kLanes; ++l) p[l] = v.lane[l];
  }
  using Coefficient = double;
  static Coefficient Broadcast(const double* p) noexcept { return *p; }
  // Each lane multiplies and then adds; the accumulator row is taken by value and returned
  // updated.
  static Row MultiplyAdd(Coefficient c, const Row& x, Row acc) noexcept {
    for (int l = 0; l < kLanes; ++l) acc.lane[l] += c * x.lane[l];
    return acc;
  }
};

#include "plugin/dsp/FirLaneKernels.inl"

}  // namespace

void CorrelateLanesBaseline(const double* coeffs, int taps, const double* x, double* y, int count,
                            bool accumulate) noexcept {
  // The template arguments differ per build (4, 2 for AVX2 and 8, 4 for AVX-512); the shared loop
  // comes from FirLaneKernels.inl.
  CorrelateLanesWith<2, 1>(coeffs, taps, x, y, count, accumulate);
}

LaneCorrelateFn Avx2LaneCorrelateKernel() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  // The lane build needs the same CPU features as the correlation build, so it exists exactly when
  // Avx2CorrelateKernel() is non-null.
  if (Avx2CorrelateKernel()) return &CorrelateLanesAvx2;
#endif
  return nullptr;
}

LaneCorrelateFn Avx512LaneCorrelateKernel() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (Avx512CorrelateKernel()) return &CorrelateLanesAvx512;
#endif
  return nullptr;
}

LaneCorrelateFn BestLaneCorrelateKernel() noexcept {
  // Chosen on the first call and kept for the process. Comparing against each getter's pointer
  // picks the lane build of the same instruction set; a getter that returns nullptr never matches,
  // because BestCorrelateKernel() is never null.
  static const LaneCorrelateFn best = [] {
    const CorrelateFn correlate = BestCorrelateKernel();
    if (correlate == Avx512CorrelateKernel()) return Avx512LaneCorrelateKernel();
    if (correlate == Avx2CorrelateKernel()) return Avx2LaneCorrelateKernel();
    return &CorrelateLanesBaseline;
  }();
  return best;
}

void GatherLanesBaseline(const double* const* runs, int stride, int rows, double* x) noexcept {
  // For example, with stride 2 and rows 3, lane l takes runs[l][0], runs[l][2] and runs[l][4] into
  // x[l], x[8 + l] and x[16 + l].
  for (int l = 0; l < kLanes; ++l)
    for (int t = 0; t < rows; ++t) x[t * kLanes + l] = runs[l][static_cast<std::ptrdiff_t>(t) * stride];
}

void ScatterLanesBaseline(const double* y, std::ptrdiff_t phaseStride, int phases, int rows,
                          double* const* outputs) noexcept {
  // For example, with phases 2, outputs[l][2i] comes from y[i * 8 + l] and outputs[l][2i + 1] from
  // y[phaseStride + i * 8 + l].
  for (int l = 0; l < kLanes; ++l)
    for (int i = 0; i < rows; ++i)
      for (int p = 0; p < phases; ++p) outputs[l][i * phases + p] = y[p * phaseStride + i * kLanes + l];
}

void ShiftLanesBaseline(double* x, int shift, int historyRows, int groups, const double* const* firsts,
                        int stride) noexcept {
  // With groups 1 this gives one group of 8 lanes; with groups 2 it gives two groups of 4.
  const int groupSize = kLanes / groups;
  // Rows are rewritten from the top down, so a source row t + shift below historyRows has already
  // been rewritten in this call. The AVX-512 build runs in the same descending order, so both give
  // the same result.
  for (int t = historyRows - 1; t >= 0; --t) {
    double* row = x + t * kLanes;
    const double* later = x + (t + shift) * kLanes;
    for (int g = 0; g < groups; ++g) {
      // With groups 2, lanes 0 and 4 take new samples, lanes 1 to 3 take lanes 0 to 2 of the later
      // row, and lanes 5 to 7 take lanes 4 to 6.
      row[g * groupSize] = firsts[g][static_cast<std::ptrdiff_t>(t) * stride];
      for (int s = 1; s < groupSize; ++s) row[g * groupSize + s] = later[g * groupSize + s - 1];
    }
  }
}

LaneHistoryFn Avx512LaneHistory() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (Avx512CorrelateKernel()) return &ShiftLanesAvx512;
#endif
  return nullptr;
}

LaneHistoryFn BestLaneHistory() noexcept {
  // Chosen once per process; the baseline is used when the AVX-512 build is unavailable.
  static const LaneHistoryFn best = Avx512LaneHistory() ? Avx512LaneHistory() : &ShiftLanesBaseline;
  return best;
}

LaneGatherFn Avx512LaneGather() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (Avx512CorrelateKernel()) return &GatherLanesAvx512;
#endif
  return nullptr;
}

LaneScatterFn Avx512LaneScatter() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (Avx512CorrelateKernel()) return &ScatterLanesAvx512;
#endif
  return nullptr;
}

LaneGatherFn BestLaneGather() noexcept {
  static const LaneGatherFn best = Avx512LaneGather() ? Avx512LaneGather() : &GatherLanesBaseline;
  return best;
}

LaneScatterFn BestLaneScatter() noexcept {
  static const LaneScatterFn best = Avx512LaneScatter() ? Avx512LaneScatter() : &ScatterLanesBaseline;
  return best;
}

void CorrelateBaseline(const double* coeffs, int taps, int streams, const double* x,
                       std::ptrdiff_t streamStride, double* y, int count) noexcept {
  int m = 0;
  // Groups of 16 come first, then groups of kCorrelateGroup. For example, count 37 gives groups at
  // 0 and 16, then groups of four at 32 and 36; this writes y[0..39], and y[37..39] are garbage.
  for (; m + 16 <= count; m += 16) CorrelateGroup<16>(coeffs, taps, streams, x + m, streamStride, y + m);
  for (; m < count; m += kCorrelateGroup)
    CorrelateGroup<kCorrelateGroup>(coeffs, taps, streams, x + m, streamStride, y + m);
}

CorrelateFn Avx2CorrelateKernel() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  // Both features are checked at run time before the kernel compiled with -mavx2 -mfma is handed
  // out.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return &CorrelateAvx2;
#endif
  return nullptr;
}

CorrelateFn Avx512CorrelateKernel() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  // Requires AVX-512F together with AVX2 and FMA, the instruction sets that kernel's file is
  // compiled for.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return &CorrelateAvx512;
#endif
  return nullptr;
}

CorrelateFn BestCorrelateKernel() noexcept {
  // Prefers AVX-512, then AVX2, then the baseline, so the result is never null; it is chosen on
  // the first call and kept for the process.
  static const CorrelateFn best = [] {
    if (const CorrelateFn avx512 = Avx512CorrelateKernel()) return avx512;
    const CorrelateFn avx2 = Avx2CorrelateKernel();
    return avx2 ? avx2 : &CorrelateBaseline;
  }();
  return best;
}

}  // namespace quillmere::fir
