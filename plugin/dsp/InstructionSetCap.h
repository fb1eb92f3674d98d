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

}  // namespace quillmere
