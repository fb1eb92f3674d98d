// Highway's vector exp and log for AVX-512 (8 doubles per step; Highway's
// AVX3 target: AVX-512 F, BW, DQ and VL). This file alone is compiled with
// -march=skylake-avx512.
#define VANTOR_VMATH_NAME "AVX-512"
#define VANTOR_VMATH_KERNELS_FN Avx512KernelsUnchecked
#define VANTOR_VMATH_TARGET_NAME_FN Avx512HighwayTargetName
#include "plugin/dsp/VectorMathHighway.inl"

#if HWY_STATIC_TARGET != HWY_AVX3
#error "VectorMathAvx512.cpp must be compiled for Highway's AVX3 target"
#endif
