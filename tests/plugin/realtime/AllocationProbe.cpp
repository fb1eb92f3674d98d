// Counts heap allocations and mutex locks made by a chosen thread. The
// executable's own malloc family and pthread_mutex_lock interpose the C
// library's for every module loaded into it, the plug-in included.
#include "tests/plugin/realtime/AllocationProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

inline void Count(std::atomic<long>& counter) {
  if (tCounting) counter.fetch_add(1, std::memory_order_relaxed);
}

using LockFn = int (*)(pthread_mutex_t*);
LockFn RealLock() {
  static LockFn fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return fn;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  Count(gAllocations);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count(gAllocations);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Count(gAllocations);
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  Count(gAllocations);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  Count(gAllocations);
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  Count(gAllocations);
  *out = __libc_memalign(alignment, n);
  return *out ? 0 : 12;
}
void free(void* p) { __libc_free(p); }

int pthread_mutex_lock(pthread_mutex_t* m) {
  Count(gLocks);
  return RealLock()(m);
}
}

namespace vantorTest {

void AllocationProbe::Start() {
  RealLock();  // resolve before counting starts
  gAllocations = 0;
  gLocks = 0;
  tCounting = true;
}

void AllocationProbe::Resume() { tCounting = true; }

void AllocationProbe::Stop() { tCounting = false; }
long AllocationProbe::Allocations() { return gAllocations.load(); }
long AllocationProbe::Locks() { return gLocks.load(); }

}  // namespace vantorTest
