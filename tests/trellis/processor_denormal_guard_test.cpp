// The scoped flush-to-zero guard: it flushes inside its scope and restores the
// caller's control word exactly, whatever that was.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include "trellis/DenormalGuard.h"

namespace trellis {
namespace {

constexpr unsigned kFtzDaz = DenormalGuard::kFlushToZeroBit | DenormalGuard::kDenormalsAreZeroBit;

TEST(DenormalGuard, FlushesInsideItsScopeAndRestoresTheCallersControlWord) {
  const unsigned original = _mm_getcsr();
  // Start from both flags off and from both on: the guard must restore
  // either, not just clear its bits on the way out.
  for (const unsigned before : {original & ~kFtzDaz, original | kFtzDaz}) {
    _mm_setcsr(before);
    {
      DenormalGuard guard;
      EXPECT_EQ(_mm_getcsr() & kFtzDaz, kFtzDaz);
      volatile double subnormal = 1e-310;
      volatile double product = subnormal * 0.5;  // DAZ reads the input as 0
      EXPECT_EQ(product, 0.0);
      {
        DenormalGuard nested;
      }
      EXPECT_EQ(_mm_getcsr() & kFtzDaz, kFtzDaz);
    }
    EXPECT_EQ(_mm_getcsr(), before);
  }
  _mm_setcsr(original);

  volatile double subnormal = 1e-310;
  volatile double product = subnormal * 0.5;
  EXPECT_GT(product, 0.0) << "outside a guard, subnormals survive";
}

}  // namespace
}  // namespace trellis
