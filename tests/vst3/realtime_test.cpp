// process() never allocates and never locks: with parameter points in every
// block, 32- and 64-bit buffers, the sidechain, a HiRes switch, program
// changes (one a HiRes preset), the bypass fading in and out, zero-frame
// calls and values that are no numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "host/vst3/HostObjects.h"
#include "tests/plugin/realtime/AllocationProbe.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

using vantorTest::AllocationProbe;

// Runs the whole scenario twice, once as stereo with 32-bit buffers and once as mono with 64-bit
// buffers.
TEST(Vst3Realtime, ProcessNeitherAllocatesNorLocks) {
  for (const auto& [arrangement, wide] : {std::pair{kArrStereo, false}, std::pair{kArrMono, true}}) {
    SCOPED_TRACE(wide ? "mono, 64-bit" : "stereo, 32-bit");
    auto plugin = MakePlugin();
    ASSERT_TRUE(plugin);
    // Buffers below are always sized for two channels, and the mono case uses only the first.
    const int channels = arrangement == kArrStereo ? 2 : 1;
    ASSERT_TRUE(plugin->Arrange(arrangement));
    ASSERT_TRUE(plugin->ActivateSidechain(true));
    ASSERT_TRUE(plugin->Setup(48000.0, 256, wide ? kSample64 : kSample32));
    ASSERT_TRUE(plugin->Activate(true));
    ASSERT_TRUE(plugin->Process(true));
    // The probe sees what the module allocates: saving the state does.
    AllocationProbe::Start();
    ASSERT_TRUE(plugin->GetState());
    AllocationProbe::Stop();
    // A positive count here shows the probe is live, so the zero expected later means no
    // allocation rather than a blind probe.
    ASSERT_GT(AllocationProbe::Allocations(), 0);

    // All sample buffers exist before counting starts, so their storage is never counted.
    std::vector<std::vector<float>> in32(2, std::vector<float>(256)), side32 = in32, out32 = in32;
    std::vector<std::vector<double>> in64(2, std::vector<double>(256)), side64 = in64, out64 = in64;
    float* pin32[2] = {in32[0].data(), in32[1].data()};
    float* pside32[2] = {side32[0].data(), side32[1].data()};
    float* pout32[2] = {out32[0].data(), out32[1].data()};
    double* pin64[2] = {in64[0].data(), in64[1].data()};
    double* pside64[2] = {side64[0].data(), side64[1].data()};
    double* pout64[2] = {out64[0].data(), out64[1].data()};
    vst3Host::ParameterChanges changes;
    // Queues made before counting: the host's own storage is not the plug-in's.
    const ParamID used[] = {kThreshold, kCompensation, kAttack, kSidechainSwitch, kHiRes, kBypass, kProgram};
    for (ParamID id : used) changes.add(id, 0, 0.0);
    auto block = [&](int b) {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i) {
          // The same signal feeds both precisions. The sidechain gets its negation, so keying from
          // it differs from keying from the main input.
          const double x = 0.7 * std::sin(0.01 * (b * 256 + i));
          in32[c][i] = static_cast<float>(x);
          in64[c][i] = x;
          side32[c][i] = static_cast<float>(-x);
          side64[c][i] = -x;
        }
      changes.clear();
      // The frame offset b % 256 always lands inside the 256-frame block. Threshold also gets a
      // second point on the last sample.
      changes.add(kThreshold, b % 256, 0.5 + 0.3 * std::sin(b));
      changes.add(kThreshold, 255, 0.4);
      changes.add(kCompensation, 17, (b % 7) / 7.0);
      // The attack point is NaN in every third block.
      changes.add(kAttack, 100, b % 3 == 0 ? NAN : 0.2);
      // The sidechain switch is on for blocks 0–19 of every 40 and off for the other 20.
      changes.add(kSidechainSwitch, 0, b % 40 < 20 ? 1.0 : 0.0);
      if (b == 60) changes.add(kHiRes, 10, 1.0);
      if (b == 170) changes.add(kHiRes, 10, 0.0);
      if (b == 130) changes.add(kProgram, 33, 55.0 / 94.0);
      if (b == 150) changes.add(kProgram, 200, 20.0 / 94.0);
      if (b == 90) changes.add(kBypass, 5, 1.0);
      if (b == 110) changes.add(kBypass, 5, 0.0);
      AudioBusBuffers inputs[2] = {};
      AudioBusBuffers outputs[1] = {};
      inputs[0].numChannels = inputs[1].numChannels = outputs[0].numChannels = channels;
      if (wide) {
        inputs[0].channelBuffers64 = pin64;
        inputs[1].channelBuffers64 = pside64;
        outputs[0].channelBuffers64 = pout64;
      } else {
        inputs[0].channelBuffers32 = pin32;
        inputs[1].channelBuffers32 = pside32;
        outputs[0].channelBuffers32 = pout32;
      }
      ProcessData data{};
      data.symbolicSampleSize = wide ? kSample64 : kSample32;
      // Blocks 49, 99, 149 and 199 are zero-frame calls that still carry parameter points.
      data.numSamples = b % 50 == 49 ? 0 : 256;
      data.numInputs = 2;
      data.numOutputs = 1;
      data.inputs = inputs;
      data.outputs = outputs;
      data.inputParameterChanges = changes.get();
      EXPECT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &data), kResultOk);
    };
    // Blocks 0–19 run outside the probe. The counted blocks 20–219 contain every HiRes, bypass and
    // program change and all four zero-frame calls.
    for (int b = 0; b < 20; ++b) block(b);
    AllocationProbe::Start();
    for (int b = 20; b < 220; ++b) block(b);
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Allocations(), 0);
    // Locks are counted by the same probe over the same blocks.
    EXPECT_EQ(AllocationProbe::Locks(), 0);
  }
}

}  // namespace
}  // namespace vst3Test
