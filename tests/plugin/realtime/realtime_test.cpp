// The audio thread never allocates and never locks in a steady state, in the
// direct path, in HiRes, across a HiRes switch and in a host reset.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/plugin/VantorFixture.h"
#include "tests/plugin/realtime/AllocationProbe.h"

namespace vantorTest {
namespace {

class Realtime : public VantorTest {
 protected:
  // Runs warm-up blocks, then counts during `blocks` more, with a parameter
  // event in every block (the editor queue and the controls are exercised too)
  // and, with resetEvery > 0, a host reset before every resetEvery-th block.
  void Measure(int blocks, clapHost::InputEvents* firstEvents = nullptr, int resetEvery = 0) {
    resetEvery_ = resetEvery;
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
    // Events inside the block and modulation split it into pieces.
    events.paramValue(100, kCompensation, 0.5 + 0.1 * std::cos(b));
    events.paramMod(177, kAttack, b % 3 == 0 ? 0.0 : 0.2);
    if (extra)
      for (size_t i = 0; i < extra->size(); ++i) events.push(*extra->at(i));
    out.clear();
    if (count) AllocationProbe::Resume();
    if (count && resetEvery_ > 0 && b % resetEvery_ == 0) plugin->reset();
    plugin->process(buffers, &events, &out);
    AllocationProbe::Stop();
  }

  int resetEvery_ = 0;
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

// A reset comes on the audio thread, possibly right after the host changed the
// render mode, which moves the converters between their real-time and offline
// filters: it clears and switches but neither allocates nor locks, and a
// latency it changes still reaches the host (as a restart request).
TEST_F(Realtime, ResetNeitherAllocatesNorLocks) {
  CreateInstance();
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  ASSERT_TRUE(configs->select(plugin->clap(), 5));
  const auto* render = plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER);
  SetParam(kSidechain, 1);
  Activate(48000.0, 256);

  struct Case {
    const char* name;
    double hiRes;
    clap_plugin_render_mode mode;
    bool latencyChanges;
  } cases[] = {
      {"direct", 0, CLAP_RENDER_REALTIME, false},
      {"HiRes", 1, CLAP_RENDER_REALTIME, true},  // the toggle changes it, not the reset
      {"offline", 1, CLAP_RENDER_OFFLINE, true},
      {"back in real time", 1, CLAP_RENDER_REALTIME, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(render->set(plugin->clap(), c.mode));
    clapHost::InputEvents toggle;
    toggle.paramValue(0, kHiRes, c.hiRes);
    const size_t restartsBefore = host.calls().count("request_restart");
    Measure(100, &toggle, 10);
    EXPECT_EQ(AllocationProbe::Allocations(), 0);
    EXPECT_EQ(AllocationProbe::Locks(), 0);
    if (!c.latencyChanges) continue;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (host.calls().count("request_restart") == restartsBefore && std::chrono::steady_clock::now() < until) {
      plugin->pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(host.calls().count("request_restart"), restartsBefore);
    // The restart the host would now make.
    plugin->deactivate();
    Activate(48000.0, 256);
  }
}

}  // namespace
}  // namespace vantorTest
