// clap.audio-ports-activation/2: the host may switch the sidechain input off;
// the plug-in then ignores it (its buffers may be null) whatever the
// Sidechain switch says. Only the sidechain port can be switched off, and
// never while processing.
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Ids passed to audio_ports_config select: this one gives a main stereo pair plus a stereo
// sidechain as input port 1, while 3 at the end of the file is a layout with no sidechain port.
constexpr uint32_t kStereoWithStereoSidechain = 5;
constexpr uint32_t kFrames = 256;

class PortActivation : public VantorTest {
 protected:
  // Selects the sidechain layout and sets Sidechain and Threshold through paramsFlush, since the
  // instance is not yet active and no process call can carry them.
  std::unique_ptr<clapHost::PluginInstance> Make(bool sidechainSwitch) {
    auto instance = clapHost::PluginInstance::create(module, host, kPluginId);
    EXPECT_TRUE(instance);
    const auto* configs = instance->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    EXPECT_TRUE(configs->select(instance->clap(), kStereoWithStereoSidechain));
    clapHost::InputEvents in;
    in.paramValue(0, kSidechain, sidechainSwitch ? 1 : 0);
    in.paramValue(0, kThreshold, 0.5);  // -30 dB: the loud sidechain would compress hard
    instance->paramsFlush(&in, nullptr);
    return instance;
  }
  static const clap_plugin_audio_ports_activation* Activation(clapHost::PluginInstance& instance) {
    return instance.extension<clap_plugin_audio_ports_activation>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
  }
  // Blocks of a quiet main signal and a loud sidechain; the last block's left output.
  static std::vector<double> Run(clapHost::PluginInstance& instance, bool nullSidechain) {
    // Input port 0 carries the main signal and port 1 the sidechain; the main signal is a quiet
    // 0.05 sine, the sidechain an alternating ±0.9 square loud enough to pass the -30 dB
    // threshold.
    clapHost::AudioBuffers buffers({2, 2}, {2}, kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
      for (uint32_t c = 0; c < 2; ++c) {
        buffers.setInput(0, c, i, 0.05 * std::sin(0.05 * i));
        buffers.setInput(1, c, i, i % 2 ? -0.9 : 0.9);
      }
    // Only an inactive sidechain may arrive with null buffers; with the port active the plug-in
    // would read them.
    if (nullSidechain) buffers.inputPort(1).data32 = nullptr;
    // Thirty blocks of the same input let the envelope settle, and only the last block's left
    // channel is compared.
    for (int b = 0; b < 30; ++b) instance.process(buffers);
    std::vector<double> out(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) out[i] = buffers.output(0, 0, i);
    return out;
  }
};

TEST_F(PortActivation, AnInactiveSidechainWithNullBuffersProcessesAsNoSidechain) {
  // Reference: sidechain switch off and port active, so the detector hears only the main signal.
  auto switchedOff = Make(false);
  ASSERT_TRUE(switchedOff->activate(48000.0, 1, kFrames) && switchedOff->startProcessing());
  const std::vector<double> noSidechain = Run(*switchedOff, false);

  // Here the switch is on but the port is off, so an exact match with the reference shows that the
  // port's state overrides the switch.
  auto deactivated = Make(true);
  const auto* activation = Activation(*deactivated);
  ASSERT_TRUE(activation);
  EXPECT_FALSE(activation->can_activate_while_processing(deactivated->clap()));
  // Arguments are input, port 1, inactive, sample size 0, given before activation.
  ASSERT_TRUE(activation->set_active(deactivated->clap(), true, 1, false, 0));
  ASSERT_TRUE(deactivated->activate(48000.0, 1, kFrames) && deactivated->startProcessing());
  EXPECT_EQ(Run(*deactivated, true), noSidechain);

  // Switched on again, the sidechain drives the detector once more.
  deactivated->stopProcessing();
  // Allowed once processing has stopped, even though the instance is still active.
  ASSERT_TRUE(activation->set_active(deactivated->clap(), true, 1, true, 0));
  ASSERT_TRUE(deactivated->startProcessing());
  const std::vector<double> withSidechain = Run(*deactivated, false);
  double quieter = 0.0, plain = 0.0;
  for (uint32_t i = 0; i < kFrames; ++i) {
    quieter = std::max(quieter, std::fabs(withSidechain[i]));
    plain = std::max(plain, std::fabs(noSidechain[i]));
  }
  // With the loud sidechain driving the detector, the quiet signal's peak must fall below half its
  // peak without it.
  EXPECT_LT(quieter, 0.5 * plain);
}

TEST_F(PortActivation, OnlyTheSidechainSwitchesOffAndNeverWhileProcessing) {
  // kActive is activated only; kOnTheAudioThread is activated and calls from inside an
  // AudioThreadScope while not processing; kProcessing has processing started.
  enum When { kInactive, kActive, kOnTheAudioThread, kProcessing };
  struct Case {
    const char* name;
    bool isInput;
    uint32_t port;
    bool active;
    When when;
    bool accepted;
  };
  const Case cases[] = {
      {"sidechain off", true, 1, false, kInactive, true},
      {"sidechain off while active", true, 1, false, kActive, true},
      {"sidechain on", true, 1, true, kInactive, true},
      {"main input off", true, 0, false, kInactive, false},
      {"main input on", true, 0, true, kInactive, true},
      {"output off", false, 0, false, kInactive, false},
      {"output on", false, 0, true, kInactive, true},
      {"no such input", true, 2, true, kInactive, false},
      {"no such output", false, 1, true, kInactive, false},
      {"from the audio thread between processing", true, 1, false, kOnTheAudioThread, true},
      {"while processing", true, 1, false, kProcessing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto instance = Make(true);
    if (c.when != kInactive) {
      ASSERT_TRUE(instance->activate(48000.0, 1, kFrames));
    }
    if (c.when == kProcessing) {
      ASSERT_TRUE(instance->startProcessing());
    }
    const auto* activation = Activation(*instance);
    ASSERT_TRUE(activation);
    if (c.when == kOnTheAudioThread) {
      clapHost::AudioThreadScope audio(host);
      EXPECT_EQ(activation->set_active(instance->clap(), c.isInput, c.port, c.active, 32), c.accepted);
    } else {
      // The calls made while processing, and those from the audio thread, pass a sample size of
      // 32, the others 0.
      const uint32_t sampleSize = c.when == kProcessing ? 32 : 0;
      EXPECT_EQ(activation->set_active(instance->clap(), c.isInput, c.port, c.active, sampleSize), c.accepted);
    }
  }
}

// A layout without a sidechain port has nothing to switch off.
TEST_F(PortActivation, ALayoutWithoutSidechainRefuses) {
  CreateInstance();
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  // This layout has only input port 0, so port 1 does not exist and switching it off must fail.
  ASSERT_TRUE(configs->select(plugin->clap(), 3));  // 2-2
  const auto* activation = Activation(*plugin);
  ASSERT_TRUE(activation);
  EXPECT_FALSE(activation->set_active(plugin->clap(), true, 1, false, 0));
}

}  // namespace
}  // namespace vantorTest
