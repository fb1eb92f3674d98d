// The audio thread never allocates and never locks in a steady state, in the
// direct path, in HiRes and across a HiRes switch.
#include <cmath>
#include <cstring>

#include "tests/plugin/VantorFixture.h"
#include "tests/plugin/realtime/AllocationProbe.h"

namespace vantorTest {
namespace {

class Realtime : public VantorTest {
 protected:
  // Runs warm-up blocks, then counts during `blocks` more, with a parameter
  // event in every block (the editor queue and the controls are exercised too).
  void Measure(int blocks, clapHost::InputEvents* firstEvents = nullptr) {
    clapHost::AudioBuffers buffers({2, 2}, {2}, 256, clapHost::SampleSize::Float32);
    clapHost::InputEvents events;
    clapHost::OutputEvents out;
    for (int b = 0; b < 20; ++b) Block(buffers, b, events, out, nullptr, false);
    AllocationProbe::Start();
    AllocationProbe::Stop();  // counters zeroed
    for (int b = 0; b < blocks; ++b) Block(buffers, b, events, out, b == 0 ? firstEvents : nullptr, true);
  }

 private:
  void Block(clapHost::AudioBuffers& buffers, int b, clapHost::InputEvents& events, clapHost::OutputEvents& out,
             clapHost::InputEvents* extra, bool count) {
    for (uint32_t i = 0; i < 256; ++i) {
      const double x = 0.7 * std::sin(0.01 * (b * 256 + i));
      for (uint32_t c = 0; c < 2; ++c) {
        buffers.setInput(0, c, i, x);
        buffers.setInput(1, c, i, -x);
      }
    }
    // The host's event list is prepared outside the counted region.
    events.clear();
    events.paramValue(0, kThreshold, 0.5 + 0.1 * std::sin(b));
    events.paramValue(0, kDetectorHPF, 0.3);
    if (extra)
      for (size_t i = 0; i < extra->size(); ++i) events.push(*extra->at(i));
    out.clear();
    if (count) AllocationProbe::Resume();
    plugin->process(buffers, &events, &out);
    AllocationProbe::Stop();
  }
};

TEST_F(Realtime, ProcessNeitherAllocatesNorLocks) {
  const auto* configs = (CreateInstance(), plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG));
  ASSERT_TRUE(configs->select(plugin->clap(), 5));
  Activate(48000.0, 256);
  // The probe sees allocations made inside the module: saving the state
  // builds a chunk there, while this stream writes into a fixed buffer.
  static uint8_t sink[256];
  static size_t sinkUsed = 0;
  clap_ostream stream{nullptr, [](const clap_ostream*, const void* data, uint64_t size) -> int64_t {
                        std::memcpy(sink + sinkUsed, data, size);
                        sinkUsed += size;
                        return int64_t(size);
                      }};
  const auto* state = plugin->extension<clap_plugin_state>(CLAP_EXT_STATE);
  AllocationProbe::Start();
  ASSERT_TRUE(state->save(plugin->clap(), &stream));
  AllocationProbe::Stop();
  ASSERT_GT(AllocationProbe::Allocations(), 0);

  SetParam(kSidechain, 1);
  SetParam(kRatio, 4);
  SetParam(kImpetus, 0.4);
  SetParam(kParallel, 0.3);

  struct Case {
    const char* name;
    double hiRes;
  } cases[] = {{"direct", 0}, {"HiRes", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clapHost::InputEvents toggle;
    toggle.paramValue(0, kHiRes, c.hiRes);
    Measure(200, &toggle);  // includes the run-time switch into this mode
    EXPECT_EQ(AllocationProbe::Allocations(), 0);
    EXPECT_EQ(AllocationProbe::Locks(), 0);
  }
}

}  // namespace
}  // namespace vantorTest
