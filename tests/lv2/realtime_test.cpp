// run() never allocates and never locks: with port changes in every block,
// a HiRes switch, free-wheeling switched on and off (a reset on the audio
// thread), and the host's queue_draw asked for the mixer-strip picture. The
// picture's render allocates only at the first call at a size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/lv2/Lv2TestHost.h"
#include "tests/plugin/realtime/AllocationProbe.h"

namespace lv2Test {
namespace {

using vantorTest::AllocationProbe;

constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";
constexpr const char* kInlineDisplayUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";

// The inline display's host feature and extension, as published.
struct QueueDraw {
  void* handle;
  void (*queue_draw)(void* handle);
};
struct Image {
  unsigned char* data;
  int width, height, stride;
};
struct InlineDisplay {
  Image* (*render)(LV2_Handle instance, uint32_t width, uint32_t maxHeight);
};

TEST(Lv2Realtime, RunNeitherAllocatesNorLocks) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    int drawRequests = 0;
    QueueDraw queueDraw{&drawRequests, [](void* h) { ++*static_cast<int*>(h); }};
    FeatureSet features;
    features.extra.push_back({kQueueDrawUri, &queueDraw});
    auto instance = Instance::Create(uri, 48000.0, features);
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
    // The probed blocks compressed: run() asked for drawing in them.
    EXPECT_GT(drawRequests, 0);
  }
}

TEST(Lv2Realtime, InlineDisplayRenderAllocatesOnlyAtTheFirstCallAtASize) {
  auto instance = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(instance);
  instance->Control(0) = -30.0f;
  instance->Activate();
  const auto* display =
      static_cast<const InlineDisplay*>(lilv_instance_get_extension_data(instance->Lilv(), kInlineDisplayUri));
  ASSERT_TRUE(display);
  const LV2_Handle handle = lilv_instance_get_handle(instance->Lilv());
  auto play = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) {
      for (int c = 0; c < instance->Ports().channels; ++c)
        for (size_t i = 0; i < 256; ++i)
          instance->In(c)[i] = static_cast<float>(0.9 * std::sin(0.02 * (b * 256 + static_cast<int>(i))));
      instance->Run(256);
    }
  };
  const uint32_t sizes[][2] = {{200, 100}, {60, 30}, {137, 400}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    play(50);
    ASSERT_TRUE(display->render(handle, size[0], size[1]));
    // Later calls at this size, with new history and a new readout each time.
    AllocationProbe::Start();
    for (int k = 0; k < 20; ++k) {
      AllocationProbe::Stop();
      play(5);
      AllocationProbe::Resume();
      EXPECT_TRUE(display->render(handle, size[0], size[1]));
    }
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Allocations(), 0);
    EXPECT_EQ(AllocationProbe::Locks(), 0);
  }
}

}  // namespace
}  // namespace lv2Test
