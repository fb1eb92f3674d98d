// The recent gain reduction, written by the audio thread once per host block
// and read by the main thread to draw the host's history curve. Lock-free:
// each entry is one atomic word (frames and dB together), so a reader never
// sees half an entry; one that is overwritten while read shows newer data,
// which is harmless for a display.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

class GainReductionHistory {
 public:
  // Short blocks are merged into entries of at least this many frames (their
  // deepest reduction), so the ring covers more than 4 s at 192 kHz.
  static constexpr uint32_t kMinFrames = 128;
  static constexpr size_t kCapacity = 8192;

  // audio thread
  void Add(double reductionDb, uint32_t frames) noexcept {
    mPendingFrames += frames;
    if (reductionDb < mPendingDb) mPendingDb = reductionDb;
    if (mPendingFrames < kMinFrames) return;
    const uint64_t n = mWritten.load(std::memory_order_relaxed);
    const uint64_t word = (uint64_t{mPendingFrames} << 32) | std::bit_cast<uint32_t>(static_cast<float>(mPendingDb));
    mEntries[n % kCapacity].store(word, std::memory_order_relaxed);
    mWritten.store(n + 1, std::memory_order_release);
    mPendingFrames = 0;
    mPendingDb = 0.0;
  }

  // main thread: visit(frames, dB) from the newest entry back, while it returns true.
  template <typename Visit>
  void VisitNewestFirst(Visit&& visit) const {
    const uint64_t n = mWritten.load(std::memory_order_acquire);
    const uint64_t count = n < kCapacity ? n : kCapacity;
    for (uint64_t k = 1; k <= count; ++k) {
      const uint64_t word = mEntries[(n - k) % kCapacity].load(std::memory_order_relaxed);
      if (!visit(static_cast<uint32_t>(word >> 32), double(std::bit_cast<float>(static_cast<uint32_t>(word))))) return;
    }
  }

 private:
  std::array<std::atomic<uint64_t>, kCapacity> mEntries{};
  std::atomic<uint64_t> mWritten{0};
  // audio thread's entry in the making
  uint32_t mPendingFrames = 0;
  double mPendingDb = 0.0;
};
