/*
 * Loads the built module and drives one instance of it for tests. SetUp loads the module and
 * CreateInstance makes the instance, while Activate creates it when missing before activating and
 * starting processing. TearDown deactivates an active instance before releasing it. Parameters
 * reach it through a flush outside processing.
 */
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {

std::shared_ptr<clapHost::Module> LoadVantor() {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  // Records a non-fatal failure and returns null, so CreateInstance's check on the module is what
  // stops the test.
  if (!module) ADD_FAILURE() << "cannot load " << VANTOR_MODULE_PATH << ": " << error;
  return module;
}

void VantorTest::SetUp() { module = LoadVantor(); }

void VantorTest::TearDown() {
  // Deactivating before the reset means the instance is never destroyed while still active.
  if (plugin && plugin->isActive()) plugin->deactivate();
  plugin.reset();
}

void VantorTest::CreateInstance() {
  ASSERT_TRUE(module);
  std::string error;
  plugin = clapHost::PluginInstance::create(module, host, kPluginId, &error);
  ASSERT_TRUE(plugin) << error;
}

void VantorTest::Activate(double sampleRate, uint32_t maxFrames) {
  if (!plugin) CreateInstance();
  ASSERT_TRUE(plugin->activate(sampleRate, 1, maxFrames));
  ASSERT_TRUE(plugin->startProcessing());
}

void VantorTest::SetParam(clap_id id, double hostValue) {
  clapHost::InputEvents in;
  in.paramValue(0, id, hostValue);
  plugin->paramsFlush(&in, nullptr);
}

void VantorTest::SetParamReal(clap_id id, double value, double minValue, double maxValue) {
  // For example, a threshold of -30 in the range -60..0 gives (-30 + 60) / 60 = 0.5.
  SetParam(id, (value - minValue) / (maxValue - minValue));
}

double VantorTest::SteadyPeak(double amplitude, int blocks, uint32_t frames) {
  clapHost::AudioBuffers buffers({2}, {2}, frames, clapHost::SampleSize::Float64);
  double peak = 0.0;
  for (int b = 0; b < blocks; ++b) {
    for (uint32_t i = 0; i < frames; ++i) {
      // The sign alternates every sample, so the input's magnitude never changes.
      const double x = (i % 2 == 0) ? amplitude : -amplitude;
      buffers.setInput(0, 0, i, x);
      buffers.setInput(0, 1, i, x);
    }
    plugin->process(buffers);
    // Only the last block is measured, so the earlier blocks give the output time to settle.
    if (b == blocks - 1) {
      peak = 0.0;
      for (uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(buffers.output(0, 0, i)));
    }
  }
  return peak;
}

}  // namespace vantorTest
