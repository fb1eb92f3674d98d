// Scoped flush-to-zero / denormals-are-zero for the audio entry points.
// Denormal arithmetic is up to a hundred times slower on x86, and filter and
// envelope tails decay straight into that range; the guard restores the
// caller's control word so the host's own settings are left untouched.
#pragma once

#include <xmmintrin.h>

namespace trellis {

class DenormalGuard {
 public:
  // MXCSR bit 15 is flush-to-zero, bit 6 denormals-are-zero.
  static constexpr unsigned kFlushToZeroBit = 0x8000;
  static constexpr unsigned kDenormalsAreZeroBit = 0x0040;

  // Writing the control word costs far more than reading it, so a guard
  // inside another one (or under a host that already flushes) writes nothing.
  DenormalGuard() noexcept : mSavedCsr(_mm_getcsr()) {
    if (!AlreadyFlushing()) _mm_setcsr(mSavedCsr | kFlushToZeroBit | kDenormalsAreZeroBit);
  }
  ~DenormalGuard() {
    if (!AlreadyFlushing()) _mm_setcsr(mSavedCsr);
  }

  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  bool AlreadyFlushing() const noexcept {
    return (mSavedCsr & (kFlushToZeroBit | kDenormalsAreZeroBit)) == (kFlushToZeroBit | kDenormalsAreZeroBit);
  }

  unsigned mSavedCsr;
};

}  // namespace trellis
