// A/B compare: two complete settings of the plug-in, of which one is live.
// The live one is the parameters themselves (whatever edits them, a host, a
// preset load or the editor, edits that slot and no other); the other is a
// stored copy of every parameter value, kept here. Until something stores
// one (a switch, a copy, a state that carries both), the other slot is the
// live setting itself: B starts as a copy of A.
//
// In a saved state the pair travels as a section after the parameter values,
// so the values stay first and unchanged and a state made before A/B existed
// still reads as one setting:
//
//   offset  size  content
//   0       4     tag "CMPR"
//   4       4     section version, 1
//   8       4     body size in bytes (what follows): 8 + 8 * count
//   12      4     active slot: 0 for A, 1 for B
//   16      4     count: the number of parameters
//   20      8 * count  the inactive slot's values, binary64, in index order
//
// All numbers little-endian. Bytes after the values that do not begin with
// the tag are no section at all; a section of another version, size or
// count, with an active slot other than 0 or 1 or a value that is not finite
// is a damaged one, refused as a whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "trellis/IByteChunk.h"

namespace trellis {

enum ECompareSlot : int { kCompareSlotA = 0, kCompareSlotB = 1 };

// What changed the slots: a switch, a copy into the live or into the stored
// slot, or a loaded state.
enum ECompareEvent : int { kCompareSwitched, kCompareCopiedToLive, kCompareCopiedToStored, kCompareStateLoaded };

class CompareSlots {
 public:
  static constexpr uint32_t kSectionTag = 0x52504D43;  // "CMPR" read as a little-endian word
  static constexpr uint32_t kSectionVersion = 1;
  static constexpr int kSectionHeaderBytes = 12;  // tag, version, body size

  // Any thread.
  ECompareSlot Active() const noexcept { return mActive.load(std::memory_order_acquire); }
  static ECompareSlot Other(ECompareSlot slot) noexcept { return slot == kCompareSlotA ? kCompareSlotB : kCompareSlotA; }

  // Main thread. The inactive slot's values; empty while it follows the live one.
  const std::vector<double>& Stored() const noexcept { return mStored; }
  void SetStored(std::span<const double> values) { mStored.assign(values.begin(), values.end()); }
  void FollowLive() noexcept { mStored.clear(); }
  bool FollowsLive() const noexcept { return mStored.empty(); }
  void SetActive(ECompareSlot slot) noexcept { mActive.store(slot, std::memory_order_release); }

  // The section for `active` with `stored` as the inactive slot.
  static void AppendSection(IByteChunk& chunk, ECompareSlot active, std::span<const double> stored);

  struct Section {
    ECompareSlot active = kCompareSlotA;
    std::vector<double> stored;
  };
  enum class EReadResult { kNotASection, kDamaged, kRead };
  // Reads a section that starts at `pos` and runs exactly to the chunk's
  // end, for `count` parameters. For a damaged one, `refusal` says why.
  static EReadResult ReadSection(const IByteChunk& chunk, int pos, int count, Section& section, const char*& refusal);

 private:
  std::vector<double> mStored;
  std::atomic<ECompareSlot> mActive{kCompareSlotA};
};

}  // namespace trellis
