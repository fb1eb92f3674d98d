// Baseline exp/log kernels and the run-time choice between them and the
// vector builds.
#include "plugin/dsp/VectorMath.h"

#include <cmath>

#include "plugin/dsp/InstructionSetCap.h"

namespace quillmere::vmath {

#if defined(VANTOR_DSP_HAVE_AVX2)
// Defined in VectorMathAvx2.cpp and VectorMathAvx512.cpp, the only files
// built for those instruction sets.
const Kernels& Avx2KernelsUnchecked() noexcept;
const Kernels& Avx512KernelsUnchecked() noexcept;
#else
const char* Avx2HighwayTargetName() noexcept { return nullptr; }
const char* Avx512HighwayTargetName() noexcept { return nullptr; }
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
  if (CpuHasAvx2Fma()) return &Avx2KernelsUnchecked();
#endif
  return nullptr;
}

const Kernels* Avx512Kernels() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (CpuHasAvx512()) return &Avx512KernelsUnchecked();
#endif
  return nullptr;
}

const Kernels& BestKernels() noexcept {
  static const Kernels& best = WidestAllowedBuild(BaselineKernels(), Avx2Kernels(), Avx512Kernels());
  return best;
}

}  // namespace quillmere::vmath
