// Baseline chunk kernels and the run-time choice between them and the vector
// builds.
#include "plugin/dsp/ChunkKernels.h"

#include "plugin/dsp/InstructionSetCap.h"

namespace quillmere::chunk {

#if defined(VANTOR_DSP_HAVE_AVX2)
// Defined in ChunkKernelsAvx2.cpp and ChunkKernelsAvx512.cpp, the only files
// built for those instruction sets.
const Kernels& Avx2KernelsUnchecked() noexcept;
const Kernels& Avx512KernelsUnchecked() noexcept;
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

const Kernels* Avx512Kernels() noexcept {
#if defined(VANTOR_DSP_HAVE_AVX2)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    return &Avx512KernelsUnchecked();
#endif
  return nullptr;
}

const Kernels& BestKernels() noexcept {
  static const Kernels& best = []() -> const Kernels& {
    const InstructionSetCap cap = InstructionSetCapFromEnvironment();
    const Kernels* avx512 = cap >= InstructionSetCap::kAvx512 ? Avx512Kernels() : nullptr;
    const Kernels* avx2 = cap >= InstructionSetCap::kAvx2 ? Avx2Kernels() : nullptr;
    return avx512 ? *avx512 : avx2 ? *avx2 : BaselineKernels();
  }();
  return best;
}

}  // namespace quillmere::chunk
