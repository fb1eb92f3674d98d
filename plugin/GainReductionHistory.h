// The recent levels and gain reduction: per slice of the audio, the input
// peak, what the detector saw, the output peak and the gain reduction. The
// audio thread writes once per host block (short blocks merged into a slice
// of at least MinFrames() frames); the host's history curve, the editor's
// graph and the LV2 inline display read it from their own threads.
//
// Lock-free with fixed memory (kCapacity slices, kept from construction;
// SetSampleRate at activation only picks the slice length): every slice is
// two atomic words that both carry the slice's number, and a reader checks
// the count of slices written after reading one, so a reader that meets a
// slice overwritten or half written while it reads stops there, never
// giving a mix of two slices.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

// One slice as a reader gets it. Levels are peaks in dB (kFloorDb in
// silence); the reduction is 0 or negative.
struct LevelSlice {
  uint32_t frames = 0;
  double inputPeakDb = 0.0;     // the louder main input channel
  double detectorPeakDb = 0.0;  // what the gain computer followed (sidechain, detector high-pass)
  double outputPeakDb = 0.0;    // the louder output channel
  double reductionDb = 0.0;     // the deepest at the end of a block of the slice
};

// Linear peaks of one host block, gathered by the audio thread.
struct BlockPeaks {
  double input = 0.0, detector = 0.0, output = 0.0;
};

class GainReductionHistory {
 public:
  // Short blocks are merged into slices of at least this many frames (more
  // at rates where kCapacity slices of 128 frames would not reach back
  // kCoverSeconds).
  static constexpr uint32_t kMinFrames = 128;
  static constexpr size_t kCapacity = 4096;
  static constexpr double kCoverSeconds = 10.5;
  // Levels are kept from kFloorDb up, in steps of 1/128 dB.
  static constexpr double kFloorDb = -240.0;

  // Main thread, at activation (the audio thread is not running).
  void SetSampleRate(double rate) noexcept {
    if (!(rate > 0.0) || !std::isfinite(rate)) return;
    mSampleRate.store(rate, std::memory_order_relaxed);
    const double needed = std::ceil(rate * kCoverSeconds / double(kCapacity));
    mMinFrames = std::max(kMinFrames, static_cast<uint32_t>(std::min(needed, 65535.0)));
  }
  // Any thread: the rate the frames count at (0 before any activation).
  double SampleRate() const noexcept { return mSampleRate.load(std::memory_order_relaxed); }
  uint32_t MinFrames() const noexcept { return mMinFrames; }

  // Audio thread, once per host block.
  void Add(double reductionDb, uint32_t frames, const BlockPeaks& peaks = {}) noexcept {
    mPending.frames += frames;
    mPending.reductionDb = std::min(mPending.reductionDb, reductionDb);
    mPending.peaks.input = std::max(mPending.peaks.input, peaks.input);
    mPending.peaks.detector = std::max(mPending.peaks.detector, peaks.detector);
    mPending.peaks.output = std::max(mPending.peaks.output, peaks.output);
    if (mPending.frames < mMinFrames) return;
    const uint64_t levels = (uint64_t(EncodeLevel(mPending.peaks.input)) << 32) |
                            (uint64_t(EncodeLevel(mPending.peaks.detector)) << 16) |
                            uint64_t(EncodeLevel(mPending.peaks.output));
    const uint32_t reduction = std::bit_cast<uint32_t>(static_cast<float>(mPending.reductionDb));
    // A block longer than a slice's count can hold is written as several.
    uint64_t n = mWritten.load(std::memory_order_relaxed);
    for (uint32_t left = mPending.frames; left > 0; ++n) {
      const uint32_t frames = std::min<uint32_t>(left, 0xffff);
      left -= frames;
      const uint64_t tag = (n & 0xffff) << 48;
      Entry& entry = mEntries[n % kCapacity];
      // Release: a reader that sees either word sees the count of the
      // slices before it, and so knows the slot is being written again.
      entry.head.store(tag | (uint64_t(frames) << 32) | reduction, std::memory_order_release);
      entry.levels.store(tag | levels, std::memory_order_release);
      mWritten.store(n + 1, std::memory_order_release);
    }
    mPending = {};
  }

  // Any thread: how many slices were written so far; it moves while the host
  // runs the plug-in (silence included) and stands still when it stops.
  uint64_t SlicesWritten() const noexcept { return mWritten.load(std::memory_order_acquire); }

  // Any thread: visit(slice) from the newest slice back, while it returns true.
  template <typename Visit>
  void VisitSlicesNewestFirst(Visit&& visit) const {
    const uint64_t n = mWritten.load(std::memory_order_acquire);
    const uint64_t count = n < kCapacity ? n : kCapacity;
    for (uint64_t k = 1; k <= count; ++k) {
      const uint64_t index = n - k;
      const Entry& entry = mEntries[index % kCapacity];
      const uint64_t head = entry.head.load(std::memory_order_acquire);
      const uint64_t levels = entry.levels.load(std::memory_order_acquire);
      const uint64_t tag = index & 0xffff;
      // Overwritten (or being written) since the count was read: what is
      // older is being overwritten too. The numbers tell a pair torn
      // between two writes; the count, a slot written again in between
      // (even a whole number of laps later).
      if (head >> 48 != tag || levels >> 48 != tag) return;
      if (mWritten.load(std::memory_order_acquire) >= index + kCapacity) return;
      LevelSlice slice;
      slice.frames = static_cast<uint32_t>(head >> 32) & 0xffff;
      slice.reductionDb = double(std::bit_cast<float>(static_cast<uint32_t>(head)));
      slice.inputPeakDb = DecodeLevel(static_cast<uint16_t>(levels >> 32));
      slice.detectorPeakDb = DecodeLevel(static_cast<uint16_t>(levels >> 16));
      slice.outputPeakDb = DecodeLevel(static_cast<uint16_t>(levels));
      if (!visit(static_cast<const LevelSlice&>(slice))) return;
    }
  }

  // Any thread: visit(frames, reductionDb) from the newest slice back, while
  // it returns true.
  template <typename Visit>
  void VisitNewestFirst(Visit&& visit) const {
    VisitSlicesNewestFirst([&](const LevelSlice& slice) { return visit(slice.frames, slice.reductionDb); });
  }

  // A linear peak as stored: 1/128 dB above kFloorDb (0 and below the floor
  // at the floor, beyond +271 dB at the top).
  static uint16_t EncodeLevel(double linear) noexcept {
    if (!(linear > 0.0)) return 0;
    const double steps = std::round((20.0 * std::log10(linear) - kFloorDb) * 128.0);
    return static_cast<uint16_t>(std::clamp(steps, 0.0, 65535.0));
  }
  static double DecodeLevel(uint16_t stored) noexcept { return kFloorDb + double(stored) / 128.0; }

 private:
  struct Entry {
    // slice number (16 bits) | frames (16) | reduction dB (float)
    std::atomic<uint64_t> head{0};
    // slice number (16 bits) | input (16) | detector (16) | output (16)
    std::atomic<uint64_t> levels{0};
  };
  struct Pending {
    uint32_t frames = 0;
    double reductionDb = 0.0;
    BlockPeaks peaks;
  };

  std::array<Entry, kCapacity> mEntries{};
  std::atomic<uint64_t> mWritten{0};
  std::atomic<double> mSampleRate{0.0};
  uint32_t mMinFrames = kMinFrames;
  // audio thread's slice in the making
  Pending mPending;
};
