// A fixed-capacity ring that several threads may fill and one thread drains,
// without locks or allocation: the editor's display thread and the main-thread
// work it starts both report to the host, and the host's UI thread sends the
// reports on (the LV2 UI and the VST3 view alike). A full ring drops the new element.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace trellis {

template <typename T, std::size_t CAPACITY>
class UiMessageQueue {
  static_assert(CAPACITY >= 2 && (CAPACITY & (CAPACITY - 1)) == 0, "capacity is a power of two");

 public:
  UiMessageQueue() {
    for (std::size_t i = 0; i < CAPACITY; ++i) mCells[i].sequence.store(i, std::memory_order_relaxed);
  }
  UiMessageQueue(const UiMessageQueue&) = delete;
  UiMessageQueue& operator=(const UiMessageQueue&) = delete;

  // Any thread. Each cell carries the turn at which it may next be written
  // (by the producer whose claimed position equals it) or read (one later).
  bool Push(const T& item) noexcept {
    std::size_t position = mWrite.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = mCells[position & (CAPACITY - 1)];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);
      if (lag == 0) {
        if (mWrite.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
          cell.value = item;
          cell.sequence.store(position + 1, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        return false;  // full: the cell still holds an unread element
      } else {
        position = mWrite.load(std::memory_order_relaxed);
      }
    }
  }

  // The one consumer thread.
  bool Pop(T& item) noexcept {
    Cell& cell = mCells[mRead & (CAPACITY - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != mRead + 1) return false;
    item = cell.value;
    cell.sequence.store(mRead + CAPACITY, std::memory_order_release);
    ++mRead;
    return true;
  }

 private:
  struct Cell {
    std::atomic<std::size_t> sequence{0};
    T value{};
  };
  std::array<Cell, CAPACITY> mCells;
  alignas(64) std::atomic<std::size_t> mWrite{0};
  alignas(64) std::size_t mRead = 0;
};

}  // namespace trellis
