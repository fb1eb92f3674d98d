// The chunk kernels built for AVX-512: the compiler vectorises them 8 doubles
// wide, and every multiply-add is fused. This file is compiled with
// -march=skylake-avx512 and only called after a CPU check.
#include "plugin/dsp/ChunkKernels.h"

#if !defined(__AVX512F__) || !defined(__FMA__)
#error "ChunkKernelsAvx512.cpp must be compiled for AVX-512"
#endif

namespace quillmere::chunk {
namespace {
namespace avx512 {

inline double MulAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline Lanes4 MulAdd(Lanes4 a, Lanes4 b, Lanes4 c) { return __builtin_ia32_vfmaddpd256(a, b, c); }
// A compare into a vector and a blend: GCC's choice here, a compare into a
// mask register, lengthens the envelope's dependency chain on AMD's cores.
inline Lanes4 Pick(Lanes4 rising, Lanes4 falling, Lanes4 target, Lanes4 state) {
  return __builtin_ia32_blendvpd256(falling, rising, __builtin_ia32_cmppd256(target, state, 0x1e));  // _CMP_GT_OQ
}
constexpr const char* kKernelsName = "AVX-512";
#include "plugin/dsp/ChunkKernels.inl"

}  // namespace avx512
}  // namespace

const Kernels& Avx512KernelsUnchecked() noexcept { return avx512::kKernels; }

}  // namespace quillmere::chunk
