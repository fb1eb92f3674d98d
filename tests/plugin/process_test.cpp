// The process loop: channel layouts, sample sizes, events, status and
// hostile input.
#include <cmath>
#include <limits>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Sample rate for every activation in this file.
constexpr double kRate = 48000.0;

class Process : public VantorTest {
 protected:
  // The configuration is selected before Activate, as CLAP allows selecting one only while the
  // plug-in is inactive.
  void ActivateConfig(uint32_t configIndex, uint32_t maxFrames = 512) {
    CreateInstance();
    const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_TRUE(configs->select(plugin->clap(), configIndex));
    Activate(kRate, maxFrames);
  }
};

// Every layout a host can pick: a quiet main signal, a loud sidechain. With
// Sidechain on, the sidechain compresses the main signal; the main signal
// alone stays under the threshold.
struct LayoutCase {
  // Index of the port configuration; inputs lists each input port's channel count; outputs is the
  // channel count of the single output port.
  uint32_t config;
  std::vector<uint32_t> inputs;
  uint32_t outputs;
};

TEST_F(Process, EveryConfigurationCompressesFromItsSidechain) {
  const LayoutCase cases[] = {
      {0, {1}, 1}, {1, {1, 1}, 1}, {2, {1, 2}, 1}, {3, {2}, 2}, {4, {2, 1}, 2}, {5, {2, 2}, 2},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE("configuration " + std::to_string(c.config));
    ActivateConfig(c.config);
    // 40/60 of the -60..0 dB range maps to -60 + 60 * 2/3 = -20 dB.
    SetParam(kThreshold, 40.0 / 60.0);  // -20 dB
    SetParam(kSidechain, 1);
    const uint32_t frames = 256;
    clapHost::AudioBuffers buffers(c.inputs, {c.outputs}, frames, clapHost::SampleSize::Float64);
    // The main signal at -30 dB stays 10 dB under the threshold on its own; the sidechain at -10
    // dB is 10 dB over it.
    const double main = DbToLinear(-30), side = DbToLinear(-10);
    for (uint32_t port = 0; port < c.inputs.size(); ++port)
      for (uint32_t ch = 0; ch < c.inputs[port]; ++ch)
        for (uint32_t i = 0; i < frames; ++i) buffers.setInput(port, ch, i, port == 0 ? main : side);
    // Any channel the plug-in leaves unwritten keeps -7, which no expected level matches.
    buffers.fillOutputs(-7.0);  // shows which output channels are written
    // 200 blocks of 256 frames, about 1.07 s at 48 kHz, leave the envelope settled before the last
    // frame is read.
    for (int b = 0; b < 200; ++b) plugin->process(buffers);
    const double out = buffers.output(0, 0, frames - 1);
    if (c.inputs.size() > 1) {
      // At the default 4:1 ratio, 10 dB over gives 10 * (4 - 1) / 4 = 7.5 dB of reduction, so -30
      // dB comes out at -37.5 dB.
      EXPECT_NEAR(LinearToDb(out), -30 - 7.5, 0.01) << "the sidechain, 10 dB over, drives 7.5 dB of reduction";
    } else {
      EXPECT_NEAR(LinearToDb(out), -30, 1e-9) << "no sidechain port: the quiet main signal passes";
    }
    if (c.outputs == 2) {
      // Both main inputs carry the same signal, so in stereo layouts the right output must equal
      // the left exactly.
      EXPECT_DOUBLE_EQ(buffers.output(0, 1, frames - 1), out);
    }
    plugin->deactivate();
    plugin.reset();
  }
}

TEST_F(Process, ThirtyTwoAndSixtyFourBitBuffersGiveTheSameSound) {
  std::vector<double> results[2];
  for (int width = 0; width < 2; ++width) {
    CreateInstance();
    Activate(kRate, 128);
    SetParam(kThreshold, 0.5);
    SetParam(kImpetus, 0.3);
    const auto size = width ? clapHost::SampleSize::Float64 : clapHost::SampleSize::Float32;
    clapHost::AudioBuffers buffers({2}, {2}, 128, size);
    for (int b = 0; b < 20; ++b) {
      for (uint32_t i = 0; i < 128; ++i) {
        // Rounding to float first makes the 32- and 64-bit runs see identical input, leaving only
        // output rounding, which the 1e-6 tolerance covers.
        const float x = float(0.8 * std::sin(0.05 * (b * 128 + i)));  // representable in both widths
        buffers.setInput(0, 0, i, x);
        buffers.setInput(0, 1, i, -x);
      }
      plugin->process(buffers);
      for (uint32_t i = 0; i < 128; ++i) results[width].push_back(buffers.output(0, 0, i));
    }
    plugin->deactivate();
    plugin.reset();
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (size_t i = 0; i < results[0].size(); ++i) ASSERT_NEAR(results[0][i], results[1][i], 1e-6) << i;
}

TEST_F(Process, ParameterEventsApplyInOrderBeforeTheBlock) {
  Activate(kRate, 64);
  clapHost::AudioBuffers buffers({2}, {2}, 64, clapHost::SampleSize::Float64);
  clapHost::InputEvents in;
  // Two values for the same parameter in one block: the later one, 3, is what remains after the
  // block.
  in.paramValue(0, kRatio, 1);
  in.paramValue(32, kRatio, 3);  // later in the block, still before any audio
  // Id 12 is one past the last parameter id.
  in.paramValue(0, 12, 1.0);     // not a parameter: skipped
  in.paramValue(0, kMeter, std::numeric_limits<double>::quiet_NaN());  // skipped
  clap_event_param_value small{};
  // The header's size covers only the header itself, smaller than a parameter-value event, so the
  // event must not be read as one.
  small.header = {sizeof(clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  in.push(small.header);  // too small for a parameter event: skipped
  clap_event_param_value foreign{};
  foreign.header = {sizeof(foreign), 0, 77, CLAP_EVENT_PARAM_VALUE, 0};
  foreign.param_id = kHiRes;
  foreign.value = 1;
  in.push(foreign.header);  // another event space: skipped
  plugin->process(buffers, &in);
  EXPECT_EQ(plugin->paramValue(kRatio).value_or(-1), 3.0);
  // The NaN and the foreign-space event are skipped, so Meter and HiRes keep their default of 0.
  EXPECT_EQ(plugin->paramValue(kMeter).value_or(-1), 0.0);
  EXPECT_EQ(plugin->paramValue(kHiRes).value_or(-1), 0.0);
}

TEST_F(Process, StatusWithAndWithoutHostTail) {
  // Without the host's tail extension the status is CONTINUE_IF_NOT_QUIET; with it the plug-in
  // returns TAIL.
  host.setExtensionPresent(CLAP_EXT_TAIL, false);
  Activate(kRate, 64);
  clapHost::AudioBuffers buffers({2}, {2}, 64, clapHost::SampleSize::Float32);
  EXPECT_EQ(plugin->process(buffers), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
  plugin->deactivate();
  plugin.reset();

  host.setExtensionPresent(CLAP_EXT_TAIL, true);
  Activate(kRate, 64);
  EXPECT_EQ(plugin->process(buffers), CLAP_PROCESS_TAIL);
  plugin->deactivate();
  plugin.reset();

  // A tail table without changed is detected and logged at activation.
  host.tailTable.changed = nullptr;
  Activate(kRate, 64);
  EXPECT_TRUE(host.calls().contains("log: host-misbehaving clap_host_tail is partially implemented"));
}

TEST_F(Process, HostileBuffersNeverCrashAndFiniteInputGivesFiniteOutput) {
  Activate(kRate, 64);
  SetParam(kDetectorHPF, 0.5);
  SetParam(kThreshold, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  clapHost::AudioBuffers buffers({2}, {2}, 64, clapHost::SampleSize::Float64);
  // NaN and both infinities go through the detector before normal input; the outputs checked
  // afterwards must be finite and audible.
  for (double poison : {nan, inf, -inf}) {
    buffers.fillInputs(poison);
    plugin->process(buffers);
  }
  buffers.fillInputs(1.0);  // full scale
  plugin->process(buffers);
  buffers.fillInputs(0.25);
  for (int b = 0; b < 100; ++b) plugin->process(buffers);
  for (uint32_t i = 0; i < 64; ++i) {
    ASSERT_TRUE(std::isfinite(buffers.output(0, 0, i)));
    ASSERT_GT(std::fabs(buffers.output(0, 0, i)), 0.01) << "the detector recovered from the poison";
  }

  // Zero frames, and a block longer than activate allowed: processed in pieces.
  clapHost::AudioBuffers empty({2}, {2}, 0, clapHost::SampleSize::Float64);
  EXPECT_NE(plugin->process(empty), CLAP_PROCESS_ERROR);
  // 64 * 5 + 3 = 323 frames against a maximum of 64: five full pieces and one of 3 frames.
  clapHost::AudioBuffers huge({2}, {2}, 64 * 5 + 3, clapHost::SampleSize::Float64);
  huge.fillInputs(0.1);
  EXPECT_NE(plugin->process(huge), CLAP_PROCESS_ERROR);
  for (uint32_t i = 0; i < huge.frames(); ++i) ASSERT_TRUE(std::isfinite(huge.output(0, 1, i)));

  // Null channel pointers inside a port: read as silence, written nowhere.
  clapHost::AudioBuffers holes({2}, {2}, 64, clapHost::SampleSize::Float32);
  holes.fillInputs(0.5);
  // Drop the right input channel and the left output channel of an otherwise valid port.
  holes.inputPort(0).data32[1] = nullptr;
  holes.outputPort(0).data32[0] = nullptr;
  EXPECT_NE(plugin->process(holes), CLAP_PROCESS_ERROR);

  clap_process p{};
  p.frames_count = 64;
  // A port count with null port arrays is rejected with CLAP_PROCESS_ERROR instead of being
  // dereferenced.
  p.audio_inputs_count = 1;  // ports announced, arrays missing
  EXPECT_EQ(plugin->process(p), CLAP_PROCESS_ERROR);
}

TEST_F(Process, DenormalControlsAreRestoredAfterProcessing) {
  Activate(kRate, 64);
  clapHost::AudioBuffers buffers({2}, {2}, 64, clapHost::SampleSize::Float64);
  // 1e-310 lies below the smallest normal double, about 2.2e-308.
  buffers.fillInputs(1e-310);  // denormal input
  // Reads the x86 MXCSR register; any denormal mode the plug-in sets while processing must be
  // undone by the time process returns.
  const unsigned before = __builtin_ia32_stmxcsr();
  plugin->process(buffers);
  EXPECT_EQ(__builtin_ia32_stmxcsr(), before);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_TRUE(std::isfinite(buffers.output(0, 0, i)));
}

}  // namespace
}  // namespace vantorTest
