// Baseline exp/log kernels and the run-time choice between them and AVX2.
#include "plugin/dsp/VectorMath.h"

#include <cmath>
#include <cstdlib>

namespace quillmere::vmath {

#if defined(VANTOR_DSP_HAVE_AVX2)
// Defined in VectorMathAvx2.cpp, the only file built for AVX2+FMA.
const Kernels& Avx2KernelsUnchecked() noexcept;
#else
const char* Avx2HighwayTargetName() noexcept { return nullptr; }
#endif

namespace {

void ExpBaseline(const double* x, double* y, int n) noexcept {
  for (int i = 0; i < n; ++i) y[i] = std::exp(x[i]);
}

void LogBaseline(const double* x, double* y, int n) noexcept {
  for (int i = 0; i < n; ++i) y[i] = std::log(x[i]);
}

}  // namespace

const Kernels& BaselineKernels() noexcept {
  static constexpr Kernels kBaseline{&ExpBaseline, &LogBaseline, "baseline (libm)"};
  return kBaseline;
}

const Kernels* Avx2Kernels() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return &Avx2KernelsUnchecked();
#endif
  return nullptr;
}

const Kernels& BestKernels() noexcept {
  static const Kernels& best = []() -> const Kernels& {
    const Kernels* avx2 = std::getenv("VANTOR_BASELINE_DSP") ? nullptr : Avx2Kernels();
    return avx2 ? *avx2 : BaselineKernels();
  }();
  return best;
}

}  // namespace quillmere::vmath
