// The chunk kernels built for AVX2+FMA: the compiler vectorises them 4
// doubles wide, and every multiply-add is fused. This file is compiled with
// -march=haswell and only called after a CPU check.
#include "plugin/dsp/ChunkKernels.h"

#if !defined(__AVX2__) || !defined(__FMA__)
#error "ChunkKernelsAvx2.cpp must be compiled for AVX2+FMA"
#endif

namespace quillmere::chunk {
namespace {
namespace avx2 {

inline double MulAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline Lanes4 MulAdd(Lanes4 a, Lanes4 b, Lanes4 c) { return __builtin_ia32_vfmaddpd256(a, b, c); }
inline Lanes4 Pick(Lanes4 rising, Lanes4 falling, Lanes4 target, Lanes4 state) { return target > state ? rising : falling; }
constexpr const char* kKernelsName = "AVX2";
#include "plugin/dsp/ChunkKernels.inl"

}  // namespace avx2
}  // namespace

const Kernels& Avx2KernelsUnchecked() noexcept { return avx2::kKernels; }

}  // namespace quillmere::chunk
