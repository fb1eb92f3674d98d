// Highway's vector exp and log for AVX2+FMA (4 doubles per step). This file
// alone is compiled with -march=haswell -maes -mpclmul (Highway's AVX2 target
// also asks for AES and CLMUL; without them it silently falls back to 2-lane
// SSSE3).
#define VANTOR_VMATH_NAME "AVX2"
#define VANTOR_VMATH_KERNELS_FN Avx2KernelsUnchecked
#define VANTOR_VMATH_TARGET_NAME_FN Avx2HighwayTargetName
#include "plugin/dsp/VectorMathHighway.inl"

#if HWY_STATIC_TARGET != HWY_AVX2
#error "VectorMathAvx2.cpp must be compiled for Highway's AVX2 target"
#endif
