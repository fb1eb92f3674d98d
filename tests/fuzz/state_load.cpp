// A host's saved state, loaded through the instance's clap.state. The first
// three bytes script the host's stream, the rest is what it delivers:
//   byte 0  the most bytes one read call returns (0: as many as asked)
//   byte 1  the read call (0-based) that fails; 255: none fails
//   byte 2  bit 0: the failing call returns -1 (clear) or claims more bytes
//           than were asked for (set)
// A state is accepted exactly when the stream delivers twelve finite values
// without a fault; a refused state leaves values and preset bar untouched.
#include <cmath>
#include <cstring>
#include <memory>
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

  bool allFinite = payload.size() == 96;
  for (size_t i = 0; allFinite && i < 12; ++i) {
    double v;
    std::memcpy(&v, payload.data() + 8 * i, 8);
    allFinite = std::isfinite(v);
  }

  const fuzz::InstanceSnapshot before = instance.snapshot();
  const bool loaded = instance.state()->load(instance.clap(), &stream.stream);
  const bool expected = allFinite && !stream.faultDelivered;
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
  return 0;
}
