// The meter outputs, for UIs that cannot reach the instance.
#include <gtest/gtest.h>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {
namespace {

// The meter outputs show what the editor's meters show: the input level on
// the upper meter, then (Meter = Gain Red.) the gain reduction on the lower
// one, the same level on every channel of a meter, and nothing in silence.
TEST(Lv2Meters, MeterPortsFollowTheEditorsMeters) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    auto instance = Instance::Create(uri, 48000.0);
    ASSERT_TRUE(instance);
    const int channels = instance->Ports().channels;
    const uint32_t firstLower = kFirstMeterPort + static_cast<uint32_t>(channels);
    instance->Control(0) = -30.0f;  // threshold: the loud part is compressed
    instance->Control(11) = 1.0f;   // lower meter shows gain reduction
    instance->Activate();
    auto run = [&](float level, int blocks) {
      for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < channels; ++c)
          for (size_t i = 0; i < 512; ++i) instance->In(c)[i] = (i % 2 ? level : -level);
        instance->Run(512);
      }
    };
    run(0.9f, 40);
    const float input = instance->Control(kFirstMeterPort);
    const float reduction = instance->Control(firstLower);
    EXPECT_GT(input, 0.5f);
    EXPECT_GT(reduction, 0.0f);
    for (int c = 1; c < channels; ++c) {
      EXPECT_EQ(instance->Control(kFirstMeterPort + static_cast<uint32_t>(c)), input);
      EXPECT_EQ(instance->Control(firstLower + static_cast<uint32_t>(c)), reduction);
    }
    run(0.0f, 200);
    EXPECT_LT(instance->Control(kFirstMeterPort), 0.01f);
  }
}

}  // namespace
}  // namespace lv2Test
