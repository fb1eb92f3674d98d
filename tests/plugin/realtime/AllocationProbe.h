// Counts heap allocations and mutex locks on the calling thread between
// Start and Stop.
#pragma once

namespace vantorTest {

struct AllocationProbe {
  static void Start();   // zeroes the counters and counts this thread
  static void Resume();  // counts this thread, keeping the counters
  static void Stop();
  static long Allocations();
  static long Locks();
};

}  // namespace vantorTest
