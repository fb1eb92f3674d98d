// A fixed-capacity ring for handing values from exactly one producer thread to
// exactly one consumer thread without locks or allocation. A full ring drops
// the new element, so the producer (usually the audio thread) never waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace trellis {

template <typename T, std::size_t CAPACITY>
class ISpscQueue {
 public:
  static constexpr std::size_t kCapacity = CAPACITY;

  ISpscQueue() = default;
  ISpscQueue(const ISpscQueue&) = delete;
  ISpscQueue& operator=(const ISpscQueue&) = delete;

  // Producer thread only. Returns false and drops the element when full.
  bool Push(const T& item) noexcept {
    const std::size_t write = mWriteIndex.load(std::memory_order_relaxed);
    const std::size_t next = Advance(write);
    // Acquire pairs with Pop's release: the consumer has finished reading the
    // slot before we overwrite it.
    if (next == mReadIndex.load(std::memory_order_acquire)) return false;
    mSlots[write] = item;
    mWriteIndex.store(next, std::memory_order_release);
    return true;
  }

  // Producer thread only. Like Push, but write(T&) fills the free slot in
  // place, which spares a large element its temporary and its copy. The slot
  // holds whatever was last written there: write must set every field the
  // consumer reads.
  template <typename Writer>
  bool PushWith(Writer&& write) noexcept {
    const std::size_t index = mWriteIndex.load(std::memory_order_relaxed);
    const std::size_t next = Advance(index);
    if (next == mReadIndex.load(std::memory_order_acquire)) return false;
    write(mSlots[index]);
    mWriteIndex.store(next, std::memory_order_release);
    return true;
  }

  // Consumer thread only. Returns false when nothing is waiting.
  bool Pop(T& item) noexcept {
    const std::size_t read = mReadIndex.load(std::memory_order_relaxed);
    if (read == mWriteIndex.load(std::memory_order_acquire)) return false;
    item = mSlots[read];
    mReadIndex.store(Advance(read), std::memory_order_release);
    return true;
  }

  // Any thread; exact only when called from the producer or the consumer.
  std::size_t ElementsAvailable() const noexcept {
    const std::size_t write = mWriteIndex.load(std::memory_order_acquire);
    const std::size_t read = mReadIndex.load(std::memory_order_acquire);
    return (write + kSlotCount - read) % kSlotCount;
  }

 private:
  // One slot stays empty so that "full" (write just behind read) differs from
  // "empty" (write == read) without a separate counter.
  static constexpr std::size_t kSlotCount = CAPACITY + 1;

  static constexpr std::size_t Advance(std::size_t index) noexcept {
    return index + 1 == kSlotCount ? 0 : index + 1;
  }

  // Separate cache lines so the two threads do not bounce one line between them.
  alignas(64) std::atomic<std::size_t> mWriteIndex{0};
  alignas(64) std::atomic<std::size_t> mReadIndex{0};
  std::array<T, kSlotCount> mSlots{};
};

}  // namespace trellis
