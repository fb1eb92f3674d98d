// Module, instance and preset discovery against the small test module.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/PresetDiscovery.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Path to the small test module, supplied to the build as a macro.
const std::string kModulePath = FAKE_CLAP_MODULE_PATH;

bool moduleIsLoaded() {
  // RTLD_NOLOAD returns a handle only when the module is already in the process, without loading
  // it. The handle adds a reference, so it is closed at once.
  void* handle = dlopen(kModulePath.c_str(), RTLD_NOLOAD | RTLD_LAZY);
  if (!handle)
    return false;
  dlclose(handle);
  return true;
}

TEST(Module, RefusesFilesThatAreNotModules) {
  std::string error;
  // The error names the failing step: a missing file fails in dlopen, while libm loads but has no
  // clap_entry.
  EXPECT_EQ(clapHost::Module::load("/nonexistent/x.clap", &error), nullptr);
  EXPECT_NE(error.find("dlopen"), std::string::npos);
  EXPECT_EQ(clapHost::Module::load("libm.so.6", &error), nullptr);
  EXPECT_NE(error.find("clap_entry"), std::string::npos);
}

TEST(PluginInstance, LifecycleProcessAndStateThroughTheAbi) {
  clapHost::Host host;
  auto module = clapHost::Module::load(kModulePath);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->pluginDescriptors().size(), 1u);
  auto plugin = clapHost::PluginInstance::create(module, host);
  ASSERT_NE(plugin, nullptr);
  // The plug-in's init logs the module path through the host log.
  EXPECT_TRUE(host.calls().contains("log: info init " + kModulePath)) << "init gets the module path";

  ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
  ASSERT_TRUE(plugin->startProcessing());
  // The first pump serves the callback the plug-in requested and runs its on_main_thread; the
  // second finds nothing pending.
  EXPECT_TRUE(plugin->pump());
  EXPECT_FALSE(plugin->pump());
  EXPECT_TRUE(host.calls().contains("log: debug on_main_thread"));

  for (auto size : {clapHost::SampleSize::Float32, clapHost::SampleSize::Float64}) {
    // One stereo input port and one stereo output port of 8 frames, in each sample width.
    clapHost::AudioBuffers buffers({2}, {2}, 8, size);
    buffers.fillInputs(0.5);
    clapHost::InputEvents in;
    // Parameter 0 set to 1.5 at frame 0. The last frame of channel 1 then carries 0.5 × 1.5 =
    // 0.75.
    in.paramValue(0, 0, 1.5);
    clapHost::OutputEvents out;
    EXPECT_EQ(plugin->process(buffers, &in, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_DOUBLE_EQ(buffers.output(0, 1, 7), 0.75);
    EXPECT_EQ(out.ofType(CLAP_EVENT_PARAM_GESTURE_BEGIN).size(), 1u);
  }
  // process marks the audio thread itself; otherwise the plug-in's thread check would log
  // host-misbehaving.
  EXPECT_EQ(host.calls().count("log: host-misbehaving"), 0u) << "process ran on the marked audio thread";
  EXPECT_EQ(plugin->paramValue(0), 1.5);

  const auto saved = plugin->saveState();
  ASSERT_TRUE(saved.has_value());
  // The saved state holds exactly the one double parameter.
  EXPECT_EQ(saved->size(), sizeof(double));
  clapHost::InputEvents in;
  in.paramValue(0, 0, 0.25);
  plugin->paramsFlush(&in);  // the plug-in has no flush: must be a no-op, not a crash
  ASSERT_TRUE(plugin->loadState(*saved));
  // Whatever the flush did, loadState restores the saved 1.5.
  EXPECT_EQ(plugin->paramValue(0), 1.5);

  // The instance keeps its module loaded; the module unloads with its last owner.
  module.reset();
  // Dropping the test's module handle leaves it loaded while the instance still holds it.
  EXPECT_TRUE(moduleIsLoaded());
  plugin.reset();
  EXPECT_FALSE(moduleIsLoaded());
}

TEST(PluginInstance, UnknownPluginIdFails) {
  clapHost::Host host;
  std::string error;
  // The load result goes straight in, and the error names the unknown id.
  auto plugin = clapHost::PluginInstance::create(clapHost::Module::load(kModulePath), host, "no.such", &error);
  EXPECT_EQ(plugin, nullptr);
  EXPECT_NE(error.find("no.such"), std::string::npos);
}

TEST(PresetDiscovery, FindsTheDraftFactoryAndCollectsPresets) {
  auto module = clapHost::Module::load(kModulePath);
  ASSERT_NE(module, nullptr);
  clapHost::PresetIndexer indexer;
  // Creating the provider lets the plug-in declare its locations to the indexer.
  auto provider = clapHost::PresetProvider::create(module, indexer);
  ASSERT_NE(provider, nullptr);
  ASSERT_EQ(indexer.locations.size(), 1u);
  EXPECT_EQ(indexer.locations[0].kind, static_cast<uint32_t>(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
  // A plug-in location carries no path.
  EXPECT_FALSE(indexer.locations[0].location.has_value());

  clapHost::MetadataCollector all;
  ASSERT_TRUE(provider->collectAll(all));
  ASSERT_EQ(all.presets.size(), 2u);
  EXPECT_EQ(all.presets[1].name, "Hard");
  EXPECT_EQ(all.presets[1].loadKey, "1");
  ASSERT_EQ(all.presets[1].pluginIds.size(), 1u);
  EXPECT_EQ(all.presets[1].pluginIds[0], std::make_pair(std::string("clap"), std::string("test.gain")));
  EXPECT_EQ(all.presets[1].flags, static_cast<uint32_t>(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
  // Counts metadata calls that arrived outside a begun preset.
  EXPECT_EQ(all.callsOutsidePreset, 0u);

  clapHost::MetadataCollector first;
  // stopAfter ends collection after one preset, yet collectAll still reports success.
  first.stopAfter = 1;
  ASSERT_TRUE(provider->collectAll(first));
  EXPECT_EQ(first.presets.size(), 1u);
}

}  // namespace
