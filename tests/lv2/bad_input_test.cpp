// What a host may get wrong at instantiation: no URID map, features the
// plug-in does not know, a sample rate the CLAP edition would refuse. Each
// gets a refusal (null) or works as documented; none crashes.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {
namespace {

TEST(Lv2BadInput, InstantiationRefusesOrWorks) {
  const LV2_Feature unknown{"urn:example:unknown-feature", nullptr};
  const LV2_Feature nullData{"http://lv2plug.in/ns/ext/log#log", nullptr};
  const struct {
    const char* name;
    double rate;
    bool withMap;
    std::vector<LV2_Feature> extra;
    bool works;
  } cases[] = {
      {"plain", 48000.0, true, {}, true},
      {"unknown features are ignored", 44100.0, true, {unknown, unknown}, true},
      {"a log feature without data is no log", 96000.0, true, {nullData}, true},
      {"no URID map", 48000.0, false, {}, false},
      {"zero rate", 0.0, true, {}, false},
      {"negative rate", -48000.0, true, {}, false},
      {"NaN rate", NAN, true, {}, false},
      {"infinite rate", INFINITY, true, {}, false},
  };
  for (const char* uri : {kStereoUri, kMonoUri}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(uri) + ": " + c.name);
      FeatureSet features;
      features.withMap = c.withMap;
      features.extra = c.extra;
      auto instance = Instance::Create(uri, c.rate, features);
      ASSERT_EQ(instance != nullptr, c.works);
      if (!instance) continue;
      for (float& x : instance->In(0)) x = 0.5f;
      instance->Activate();
      instance->Run(512);
      EXPECT_TRUE(std::isfinite(instance->Out(0)[511]));
      EXPECT_NE(instance->Out(0)[511], 0.0f);
      instance->Deactivate();
    }
  }
}

// A host that connects nothing but the audio (it may leave control ports
// unconnected until it has values) gets the defaults, not a crash.
TEST(Lv2BadInput, UnconnectedControlPortsKeepTheInstanceAsItIs) {
  auto instance = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(instance);
  for (uint32_t port = 0; port < instance->Ports().firstIn; ++port)
    lilv_instance_connect_port(instance->Lilv(), port, nullptr);
  for (float& x : instance->In(1)) x = -0.25f;
  instance->Activate();
  instance->Run(300);
  EXPECT_NEAR(instance->Out(1)[299], -0.25f, 1e-3f);  // the defaults leave a quiet signal as it is
}

}  // namespace
}  // namespace lv2Test
