// Baseline chunk kernels and the run-time choice between them and AVX2.
#include "plugin/dsp/ChunkKernels.h"

#include <cstdlib>

namespace quillmere::chunk {

#if defined(VANTOR_DSP_HAVE_AVX2)
// Defined in ChunkKernelsAvx2.cpp, the only file built for AVX2+FMA.
const Kernels& Avx2KernelsUnchecked() noexcept;
#endif

namespace {
namespace baseline {

inline double MulAdd(double a, double b, double c) { return a * b + c; }
constexpr const char* kKernelsName = "baseline";
#include "plugin/dsp/ChunkKernels.inl"

}  // namespace baseline
}  // namespace

const Kernels& BaselineKernels() noexcept { return baseline::kKernels; }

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

}  // namespace quillmere::chunk
