// A/B compare: the saved state's section that carries the second setting.
#include "trellis/CompareSlots.h"

#include <cmath>
#include <utility>

namespace trellis {

// Writes the 12-byte header and then the body. The body size 8 + 8 * count covers the active-slot
// and count words plus one binary64 per value, so 3 parameters give a 32-byte body and a 44-byte
// section.
void CompareSlots::AppendSection(IByteChunk& chunk, ECompareSlot active, std::span<const double> stored) {
  const auto count = static_cast<uint32_t>(stored.size());
  chunk.Put(kSectionTag);
  chunk.Put(kSectionVersion);
  chunk.Put(static_cast<uint32_t>(8 + 8 * count));
  chunk.Put(static_cast<uint32_t>(active));
  chunk.Put(count);
  for (double value : stored) chunk.Put(value);
}

// Each Get returns the next position, or a negative one when the bytes run out. A negative
// position is checked before any value just read is relied on.
CompareSlots::EReadResult CompareSlots::ReadSection(const IByteChunk& chunk, int pos, int count, Section& section,
                                                    const char*& refusal) {
  uint32_t tag = 0, version = 0, bodyBytes = 0, active = 0, storedCount = 0;
  pos = chunk.Get(tag, pos);
  // Bytes too short for a tag, or holding another tag, are reported as no section rather than as a
  // damaged one.
  if (pos < 0 || tag != kSectionTag) return EReadResult::kNotASection;
  pos = chunk.Get(version, pos);
  pos = chunk.Get(bodyBytes, pos);
  if (pos < 0) {
    refusal = "the compare section is cut short";
    return EReadResult::kDamaged;
  }
  if (version != kSectionVersion) {
    refusal = "the compare section is of an unknown version";
    return EReadResult::kDamaged;
  }
  // The size is checked against what is there before anything is read, so a
  // section claiming more (or less) than it holds is refused whole.
  if (static_cast<int64_t>(bodyBytes) != static_cast<int64_t>(chunk.Size()) - pos) {
    refusal = "the compare section's size does not match the bytes that follow";
    return EReadResult::kDamaged;
  }
  pos = chunk.Get(active, pos);
  pos = chunk.Get(storedCount, pos);
  // Computing the product in 64 bits keeps a huge count from wrapping round to a matching size.
  if (pos < 0 || storedCount != static_cast<uint32_t>(count) || bodyBytes != 8 + 8 * static_cast<uint64_t>(count)) {
    refusal = "the compare section holds another number of values";
    return EReadResult::kDamaged;
  }
  if (active != kCompareSlotA && active != kCompareSlotB) {
    refusal = "the compare section names no slot A or B";
    return EReadResult::kDamaged;
  }
  // Values are read into a local vector and moved into section only at the end, so a refused
  // section leaves section untouched.
  std::vector<double> stored(static_cast<size_t>(count));
  for (double& value : stored) {
    pos = chunk.Get(value, pos);
    // NaN and infinities are refused just like a short read.
    if (pos < 0 || !std::isfinite(value)) {
      refusal = "the compare section holds a value that is not a number";
      return EReadResult::kDamaged;
    }
  }
  section.active = static_cast<ECompareSlot>(active);
  section.stored = std::move(stored);
  return EReadResult::kRead;
}

}  // namespace trellis
