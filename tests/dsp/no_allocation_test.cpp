// The audio-thread paths of the converter, the oversampler and the filter must not
// touch the heap. This executable replaces the global allocation functions with
// counting ones; counting is switched on only around the calls under test.
#include "plugin/Oversampler.h"
#include "plugin/dsp/rbjfilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Both flags are thread_local, so only allocations made on the thread that switched counting on
// are counted.
thread_local bool countingEnabled = false;
thread_local long allocationCount = 0;

void* CountedAllocate(std::size_t size) {
  if (countingEnabled) ++allocationCount;
  // malloc may return null for a zero size, which would throw bad_alloc here; asking for one byte
  // keeps new of size zero working.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (countingEnabled) ++allocationCount;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up: 40
  // bytes at alignment 32 gives (40 + 31) / 32 * 32 = 64, and a zero size takes one whole
  // alignment unit.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded ? rounded : align)) return p;
  throw std::bad_alloc();
}

class AllocationCounter {
 public:
  // Constructing resets the shared count and switches counting on, and the destructor switches it
  // off, so a second counter alive at the same time would reset the first one's count.
  AllocationCounter() {
    allocationCount = 0;
    countingEnabled = true;
  }
  ~AllocationCounter() { countingEnabled = false; }
  long count() const { return allocationCount; }
};
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return CountedAllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAllocateAligned(size, a); }
// Memory from both malloc and aligned_alloc is released with free, so every delete form shares one
// body.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

TEST(NoAllocation, CounterSeesAllocations) {
  // Proves the replaced operators are really in use; without it, a zero count in the next test
  // would prove nothing.
  AllocationCounter counter;
  std::vector<double> v(10);
  EXPECT_GE(counter.count(), 1);
}

TEST(NoAllocation, ProcessPathsDoNotAllocate) {
  constexpr int kMaxBlock = 1024;
  quillmere::Oversampler<2> oversampler(4, 3, kMaxBlock, 44100.0);
  oversampler.BuildResamplers();
  rbjfilter filter;
  filter.SetType(kHighPass);
  std::vector<double> input(kMaxBlock, 0.25), highRate(4 * kMaxBlock), output(kMaxBlock);

  // The converters, the filter and the buffers are all built before counting starts, so only
  // processing and SetFreq are counted.
  AllocationCounter counter;
  for (const int frames : {1, 17, 512, kMaxBlock, 3}) {
    for (int channel = 0; channel < 2; ++channel) {
      const int count = oversampler.Upsample(channel, input.data(), frames, highRate.data());
      oversampler.Downsample(channel, highRate.data(), count, output.data(), frames);
    }
    filter.SetFreq(150.0);
    for (int n = 0; n < frames; ++n) {
      if (filter.NeedsSmoothing()) filter.SmoothParameters();
      filter.process(0, input[static_cast<size_t>(n)]);
    }
  }
  EXPECT_EQ(counter.count(), 0);
}
