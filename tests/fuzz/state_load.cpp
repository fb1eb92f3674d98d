// A host's saved state, loaded through the instance's clap.state. The first
// three bytes script the host's stream, the rest is what it delivers:
//   byte 0  the most bytes one read call returns (0: as many as asked)
//   byte 1  the read call (0-based) that fails; 255: none fails
//   byte 2  bit 0: the failing call returns -1 (clear) or claims more bytes
//           than were asked for (set)
// A state is accepted exactly when the stream delivers twelve finite values
// without a fault, alone or followed by bytes that begin with the A/B compare
// section's tag; a refused state leaves values, compare slots and preset bar
// untouched. An accepted state's compare section sets both slots when it is
// whole and is dropped (B follows A) when it is not, and what the instance
// then saves loads back to itself.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "tests/fuzz/FuzzInstance.h"

namespace {

struct ScriptedStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  size_t maxChunk = 0;
  int failCall = -1;
  bool overclaim = false;
  int calls = 0;
  bool faultDelivered = false;
  clap_istream stream{};

  ScriptedStream() {
    stream.ctx = this;
    stream.read = [](const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
      return static_cast<ScriptedStream*>(s->ctx)->read(buffer, size);
    };
  }
  int64_t read(void* buffer, uint64_t size) {
    const int call = calls++;
    if (call == failCall) {
      faultDelivered = true;
      return overclaim ? static_cast<int64_t>(size) + 1 + static_cast<int64_t>(position % 7) : -1;
    }
    if (failCall >= 0 && call > failCall) return -1;
    uint64_t n = std::min<uint64_t>(size, bytes.size() - position);
    if (maxChunk) n = std::min<uint64_t>(n, maxChunk);
    if (n) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return static_cast<int64_t>(n);
  }
};

constexpr size_t kValuesBytes = 96;

template <typename T>
T ReadAt(std::span<const uint8_t> bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The compare section after the values, read independently of the
// instance's reader: its live slot and stored values, or nothing when the
// section is not whole.
struct ExpectedSection {
  bool whole = false;
  uint32_t active = 0;
  std::array<double, 12> stored{};
};
ExpectedSection ReadSection(std::span<const uint8_t> section) {
  ExpectedSection s;
  if (section.size() != 12 + 8 + 96) return s;
  if (std::memcmp(section.data(), "CMPR", 4) != 0 || ReadAt<uint32_t>(section, 4) != 1 ||
      ReadAt<uint32_t>(section, 8) != 104 || ReadAt<uint32_t>(section, 16) != 12)
    return s;
  s.active = ReadAt<uint32_t>(section, 12);
  if (s.active > 1) return s;
  for (size_t i = 0; i < 12; ++i) {
    s.stored[i] = ReadAt<double>(section, 20 + 8 * i);
    if (!std::isfinite(s.stored[i])) return s;
  }
  s.whole = true;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzInstance instance;
  instance.restoreDefaults();

  fuzz::InputReader input(data, size);
  ScriptedStream stream;
  stream.maxChunk = input.take<uint8_t>();
  const uint8_t fail = input.take<uint8_t>();
  stream.failCall = fail == 255 ? -1 : fail;
  stream.overclaim = input.take<uint8_t>() & 1;
  const auto payload = input.rest();
  stream.bytes.assign(payload.begin(), payload.end());

  bool allFinite = payload.size() >= kValuesBytes;
  for (size_t i = 0; allFinite && i < 12; ++i) {
    double v;
    std::memcpy(&v, payload.data() + 8 * i, 8);
    allFinite = std::isfinite(v);
  }
  const auto extra = payload.size() > kValuesBytes ? payload.subspan(kValuesBytes) : std::span<const uint8_t>();
  const bool tagged = extra.size() >= 4 && std::memcmp(extra.data(), "CMPR", 4) == 0;

  const fuzz::InstanceSnapshot before = instance.snapshot();
  const bool loaded = instance.state()->load(instance.clap(), &stream.stream);
  const bool expected = allFinite && (extra.empty() || tagged) && !stream.faultDelivered;
  FUZZ_CHECK(loaded == expected, loaded ? "a damaged or failed state stream was accepted"
                                        : "a valid state delivered without fault was refused");
  if (!loaded) {
    FUZZ_CHECK(instance.snapshot() == before, "a refused state changed the instance");
    return 0;
  }
  instance.checkValuesInRange("a loaded state");
  for (int i = 0; i < 12; ++i) {
    double v;
    std::memcpy(&v, payload.data() + 8 * i, 8);
    const trellis::IParam* p = instance.plugin().GetParam(i);
    FUZZ_CHECK(p->Value() == p->Constrain(v), std::string("a loaded state set ") + p->GetName() + " to another value");
  }

  vantor& plugin = instance.plugin();
  const ExpectedSection section = ReadSection(extra);
  const auto active = plugin.ActiveCompareSlot();
  const std::vector<double> other = plugin.CompareSlotValues(trellis::CompareSlots::Other(active));
  if (section.whole) {
    FUZZ_CHECK(active == static_cast<trellis::ECompareSlot>(section.active), "a whole compare section's live slot");
    for (int i = 0; i < 12; ++i) {
      const trellis::IParam* p = plugin.GetParam(i);
      FUZZ_CHECK(other[static_cast<size_t>(i)] == p->Constrain(section.stored[static_cast<size_t>(i)]),
                 std::string("the stored setting's ") + p->GetName() + " is not the section's");
    }
  } else {
    FUZZ_CHECK(active == trellis::kCompareSlotA && plugin.StoredCompareFollowsLive(),
               "a state without a whole compare section left a second setting behind");
  }

  // What the instance saves now loads back to itself.
  clapHost::OutputStream saved;
  FUZZ_CHECK(instance.state()->save(instance.clap(), saved.clap()), "the instance did not save a loaded state");
  clapHost::InputStream again(saved.bytes());
  FUZZ_CHECK(instance.state()->load(instance.clap(), again.clap()), "the instance refused its own saved state");
  clapHost::OutputStream resaved;
  FUZZ_CHECK(instance.state()->save(instance.clap(), resaved.clap()) && resaved.bytes() == saved.bytes(),
             "a saved state did not load back to itself");
  return 0;
}
