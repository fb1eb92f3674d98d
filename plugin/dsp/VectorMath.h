// exp and log over short arrays of doubles, for the signal path's block passes.
// An AVX-512 or AVX2+FMA build (Highway's vector exp/log, 8 or 4 doubles per
// step) is chosen at run time when the CPU has it; the baseline x86-64 build calls the C library,
// so on an older CPU the results are exactly std::exp / std::log.
#pragma once

namespace quillmere::vmath {

// y[i] = exp(x[i]) and y[i] = log(x[i]) for i < n; x and y may be the same
// array. Accurate to a few units in the last place over the ranges the signal
// path feeds them (exp: [-1000, 700]; log: (0, DBL_MAX]). Outside them, and
// for NaN, the vector build's results are unspecified: callers mask them.
using ArrayFn = void (*)(const double* x, double* y, int n) noexcept;

struct Kernels {
  ArrayFn exp;
  ArrayFn log;
  const char* name;  // "AVX-512", "AVX2" or "baseline (libm)"
};

const Kernels& BaselineKernels() noexcept;
// The AVX2+FMA kernels, or nullptr when this CPU (or this build) has none.
const Kernels* Avx2Kernels() noexcept;
// The AVX-512 (F, BW, DQ, VL) kernels, or nullptr.
const Kernels* Avx512Kernels() noexcept;
// The fastest kernels this CPU runs; chosen once per process (the first call
// should come from the main thread). VANTOR_DSP_ISA in the environment can
// cap the choice (InstructionSetCap.h).
const Kernels& BestKernels() noexcept;
// The target Highway compiled the AVX2 kernels for ("AVX2" unless the build
// flags are wrong), or nullptr in a build without them.
const char* Avx2HighwayTargetName() noexcept;
// Likewise for the AVX-512 kernels ("AVX3").
const char* Avx512HighwayTargetName() noexcept;

}  // namespace quillmere::vmath
