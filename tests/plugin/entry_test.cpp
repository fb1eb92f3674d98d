// The module entry and the plug-in factory: what a host sees while scanning.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Raw access to clap_entry, without the host library's init, so the
// uninitialised module can be probed too.
class RawEntry {
 public:
  // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps them out of the global namespace.
  // entry_ stays null if either the open or the lookup fails, and operator bool reports that.
  RawEntry() {
    handle_ = dlopen(VANTOR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_) entry_ = static_cast<const clap_plugin_entry*>(dlsym(handle_, "clap_entry"));
  }
  ~RawEntry() {
    if (handle_) dlclose(handle_);
  }
  // Returns entry_ without a check, so callers assert the bool first.
  const clap_plugin_entry* operator->() const { return entry_; }
  explicit operator bool() const { return entry_ != nullptr; }

 private:
  void* handle_ = nullptr;
  const clap_plugin_entry* entry_ = nullptr;
};

// Expects CLAP version 1.2.10 in the exported entry.
TEST(Entry, InitNestsOnlyForTheSamePathAndRefusesEmptyPaths) {
  RawEntry entry;
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 2u);
  EXPECT_EQ(entry->clap_version.revision, 10u);

  // Not initialised: no factories, although the count answers already.
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  // Null and empty paths are refused and leave the module uninitialised, so the factory stays
  // unavailable.
  EXPECT_FALSE(entry->init(nullptr));
  EXPECT_FALSE(entry->init(""));
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);

  ASSERT_TRUE(entry->init(VANTOR_MODULE_PATH));
  auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);

  // Trace of the init count: the two successful inits make 2, and the failed one with another path
  // adds nothing. The first deinit drops it to 1 with the factory still served, the second drops
  // it to 0, and the third leaves it at 0.
  EXPECT_TRUE(entry->init(VANTOR_MODULE_PATH));       // nested
  EXPECT_FALSE(entry->init("/elsewhere/Vantor.clap"));  // a second, different path
  entry->deinit();
  EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "one init still holds";
  entry->deinit();
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  entry->deinit();  // at zero: nothing happens
  EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST(Entry, FactoriesByIdAndTheDescriptor) {
  auto module = LoadVantor();
  ASSERT_TRUE(module);
  const clap_plugin_entry& entry = module->entry();
  // Both a null id and an unknown id must yield null rather than a crash or a default.
  EXPECT_EQ(entry.get_factory(nullptr), nullptr);
  EXPECT_EQ(entry.get_factory("clap.unknown-factory"), nullptr);
  const void* presets2 = entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
  ASSERT_NE(presets2, nullptr);
  // The compat preset-discovery id maps to the same factory pointer.
  EXPECT_EQ(entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), presets2);

  const clap_plugin_factory* factory = module->pluginFactory();
  ASSERT_NE(factory, nullptr);
  // The plug-in count is 1, so index 1 is out of range.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, kPluginId);
  EXPECT_STREQ(d->name, "Vantor");
  EXPECT_STREQ(d->vendor, "Quillmere Audio");
  EXPECT_STREQ(d->version, "4.1.2");
  EXPECT_STREQ(d->description, "Vantor audio plug-in");
  // The assert stops EXPECT_STREQ from running on a null pointer; the URL must be present but
  // empty.
  ASSERT_NE(d->manual_url, nullptr);
  EXPECT_STREQ(d->manual_url, "");
  EXPECT_STREQ(d->url, d->support_url);
  EXPECT_EQ(d->clap_version.major, 1u);
  std::vector<std::string> features;
  // The features array ends at a null entry, and the loop also tolerates a null array.
  for (const char* const* f = d->features; f && *f; ++f) features.emplace_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "compressor", "stereo"}));
}

TEST(Entry, CreatePluginRefusesWrongIdsAndOldHosts) {
  auto module = LoadVantor();
  ASSERT_TRUE(module);
  const clap_plugin_factory* factory = module->pluginFactory();
  clapHost::Host host;
  EXPECT_EQ(factory->create_plugin(factory, host.clap(), "com.quillmereaudio.other"), nullptr);
  // Plug-in ids are matched case-sensitively.
  EXPECT_EQ(factory->create_plugin(factory, host.clap(), "COM.QUILLMEREAUDIO.VANTOR"), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, host.clap(), nullptr), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, kPluginId), nullptr);

  // A copy of the host with major version 0 fails the version check without touching the real
  // host.
  clap_host old = *host.clap();
  old.clap_version.major = 0;
  EXPECT_EQ(factory->create_plugin(factory, &old, kPluginId), nullptr);

  const clap_plugin* plugin = factory->create_plugin(factory, host.clap(), kPluginId);
  ASSERT_NE(plugin, nullptr);
  EXPECT_TRUE(plugin->init(plugin));
  EXPECT_FALSE(plugin->init(plugin)) << "a second init is out of order";
  plugin->destroy(plugin);
}

TEST(Entry, CallsOutOfOrderAreRefused) {
  auto module = LoadVantor();
  ASSERT_TRUE(module);
  const clap_plugin_factory* factory = module->pluginFactory();
  clapHost::Host host;
  const clap_plugin* plugin = factory->create_plugin(factory, host.clap(), kPluginId);
  ASSERT_NE(plugin, nullptr);
  EXPECT_FALSE(plugin->activate(plugin, 48000, 1, 512)) << "activate before init";
  ASSERT_TRUE(plugin->init(plugin));
  EXPECT_FALSE(plugin->start_processing(plugin)) << "not active";
  // Processing before activation returns an error, even with a null process struct.
  EXPECT_EQ(plugin->process(plugin, nullptr), CLAP_PROCESS_ERROR);
  EXPECT_FALSE(plugin->activate(plugin, 0.0, 1, 512)) << "no sample rate";
  EXPECT_FALSE(plugin->activate(plugin, 48000, 1, 0)) << "no block size";
  ASSERT_TRUE(plugin->activate(plugin, 48000, 1, 512));
  EXPECT_FALSE(plugin->activate(plugin, 48000, 1, 512)) << "already active";
  // A null extension id yields null.
  EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
  plugin->destroy(plugin);  // destroying while active still shuts down in order
}

}  // namespace
}  // namespace vantorTest
