// run() never allocates and never locks: with port changes in every block,
// a HiRes switch, and free-wheeling switched on and off (a reset on the
// audio thread).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/lv2/Lv2TestHost.h"
#include "tests/plugin/realtime/AllocationProbe.h"

namespace lv2Test {
namespace {

using vantorTest::AllocationProbe;

TEST(Lv2Realtime, RunNeitherAllocatesNorLocks) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    auto instance = Instance::Create(uri, 48000.0);
    ASSERT_TRUE(instance);
    instance->ConnectSidechain(true);
    instance->Control(8) = 1.0f;  // Sidechain on
    instance->Activate();
    // The probe sees what the module allocates: saving the state does.
    AllocationProbe::Start();
    lilv_instance_get_extension_data(instance->Lilv(), LV2_STATE__interface);
    const auto* state = instance->StateInterface();
    state->save(lilv_instance_get_handle(instance->Lilv()),
                [](LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) { return LV2_STATE_SUCCESS; },
                nullptr, 0, nullptr);
    AllocationProbe::Stop();
    ASSERT_GT(AllocationProbe::Allocations(), 0);
    auto block = [&](int b) {
      for (int c = 0; c < instance->Ports().channels; ++c)
        for (size_t i = 0; i < 256; ++i) {
          instance->In(c)[i] = static_cast<float>(0.7 * std::sin(0.01 * (b * 256 + static_cast<int>(i))));
          instance->Sidechain(c)[i] = -instance->In(c)[i];
        }
      instance->Control(0) = static_cast<float>(-30.0 + 10.0 * std::sin(b));
      instance->Control(2) = static_cast<float>(b % 7);
      instance->Control(3) = static_cast<float>(20 + b % 100);
      if (b == 60) instance->Control(6) = 1.0f;   // HiRes on
      if (b == 120) instance->Control(13) = 1.0f;  // free-wheeling
      if (b == 160) instance->Control(13) = 0.0f;
      if (b == 170) instance->Control(6) = 0.0f;
      instance->Run(256);
    };
    for (int b = 0; b < 20; ++b) block(b);
    AllocationProbe::Start();
    for (int b = 20; b < 220; ++b) block(b);
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Allocations(), 0);
    EXPECT_EQ(AllocationProbe::Locks(), 0);
  }
}

}  // namespace
}  // namespace lv2Test
