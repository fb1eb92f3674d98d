// The widest instruction set the signal path's kernels may choose: all the
// CPU offers, unless VANTOR_DSP_ISA in the environment names a narrower one
// ("baseline" or "avx2"), so each build can be tested on a machine that
// would otherwise always take the widest.
#pragma once

#include <cstdlib>
#include <cstring>

namespace quillmere {

enum class InstructionSetCap { kBaseline, kAvx2, kAvx512 };

inline InstructionSetCap InstructionSetCapFromEnvironment() noexcept {
  const char* cap = std::getenv("VANTOR_DSP_ISA");
  if (cap && std::strcmp(cap, "baseline") == 0) return InstructionSetCap::kBaseline;
  if (cap && std::strcmp(cap, "avx2") == 0) return InstructionSetCap::kAvx2;
  return InstructionSetCap::kAvx512;
}

// What the vector builds need of the CPU: AVX2 with FMA, or the AVX-512
// subsets the compiler uses for -march=skylake-avx512-class code.
inline bool CpuHasAvx2Fma() noexcept { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

inline bool CpuHasAvx512() noexcept {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}

// The widest build the CPU runs and the environment allows; a null build is
// one this CPU cannot run (or that was not compiled in).
template <typename Build>
const Build& WidestAllowedBuild(const Build& baseline, const Build* avx2, const Build* avx512) noexcept {
  const InstructionSetCap cap = InstructionSetCapFromEnvironment();
  if (avx512 && cap >= InstructionSetCap::kAvx512) return *avx512;
  if (avx2 && cap >= InstructionSetCap::kAvx2) return *avx2;
  return baseline;
}

}  // namespace quillmere
