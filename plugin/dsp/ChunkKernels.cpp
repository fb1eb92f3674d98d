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

// The lane helpers are inline functions of this file only, so GCC's note that
// a 32-byte vector argument without AVX has another calling convention does
// not concern any caller.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
namespace baseline {

inline double MulAdd(double a, double b, double c) { return a * b + c; }
inline Lanes4 MulAdd(Lanes4 a, Lanes4 b, Lanes4 c) { return a * b + c; }
inline Lanes4 Pick(Lanes4 rising, Lanes4 falling, Lanes4 target, Lanes4 state) { return target > state ? rising : falling; }
constexpr const char* kKernelsName = "baseline";
#include "plugin/dsp/ChunkKernels.inl"

}  // namespace baseline
}  // namespace

const Kernels& BaselineKernels() noexcept { return baseline::kKernels; }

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

}  // namespace quillmere::chunk
