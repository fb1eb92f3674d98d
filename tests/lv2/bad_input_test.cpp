// What a host may get wrong at instantiation: features the plug-in does not
// know, a sample rate the CLAP edition would refuse; and what a host may
// leave out, urid:map. Each gets a refusal (null) or works as documented;
// none crashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
      {"no URID map", 48000.0, false, {}, true},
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

namespace lv2Test {
namespace {

// A bundle whose resource folder is missing or damaged still loads, and the
// plug-in still processes: only the editor needs the artwork.
TEST(Lv2BadInput, MissingOrDamagedResourcesLeaveTheAudioWorking) {
  namespace fs = std::filesystem;
  for (const char* damage : {"missing", "damaged"}) {
    SCOPED_TRACE(damage);
    const fs::path root = fs::temp_directory_path() / ("vantor-lv2-" + std::string(damage) + "-" + std::to_string(getpid()));
    const fs::path bundle = root / "Vantor.lv2";
    fs::remove_all(root);
    fs::create_directories(bundle);
    for (const auto& entry : fs::directory_iterator(VANTOR_LV2_BUNDLE_DIR))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), bundle / entry.path().filename());
    if (std::string(damage) == "damaged") {
      fs::create_directories(bundle / "Vantor.resources");
      for (const auto& entry : fs::directory_iterator(fs::path(VANTOR_LV2_BUNDLE_DIR) / "Vantor.resources")) {
        std::ofstream broken(bundle / "Vantor.resources" / entry.path().filename(), std::ios::binary);
        broken << "not what it says";
      }
    }

    LilvWorld* world = lilv_world_new();
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, (bundle.string() + "/").c_str());
    lilv_world_load_bundle(world, bundleUri);
    lilv_node_free(bundleUri);
    LilvNode* uri = lilv_new_uri(world, kStereoUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    ASSERT_TRUE(plugin);
    const LV2_Feature map{LV2_URID__map, Urids().map()};
    const LV2_Feature* features[] = {&map, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
    ASSERT_TRUE(instance);
    std::vector<float> controls(lilv_plugin_get_num_ports(plugin), 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls.data());
    for (float& c : controls)
      if (std::isnan(c)) c = 0.0f;
    controls[0] = -40.0f;  // a threshold the signal is far above
    std::vector<std::vector<float>> audio(4, std::vector<float>(512, 0.5f));
    for (uint32_t p = 0; p < 18; ++p) lilv_instance_connect_port(instance, p, &controls[p]);
    for (uint32_t p = 0; p < 4; ++p) lilv_instance_connect_port(instance, 18 + p, audio[p].data());
    lilv_instance_activate(instance);
    for (int b = 0; b < 20; ++b) {
      std::fill(audio[0].begin(), audio[0].end(), 0.5f);
      std::fill(audio[1].begin(), audio[1].end(), 0.5f);
      lilv_instance_run(instance, 512);
    }
    EXPECT_LT(audio[2][511], 0.25f);  // compressed
    EXPECT_GT(audio[2][511], 0.0f);
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    lilv_world_free(world);
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace lv2Test
