// The factory presets as the VST3 program list: one unit with one list of
// every factory preset, named as in the CLAP edition's preset discovery, and
// the program-change parameter loading them as a CLAP host's preset load
// does, from the controller at once and from a block at the next main-thread
// call, with the host told to read the values anew.
#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/vst3/Text.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

const char* Raw(const Tuid& id) { return reinterpret_cast<const char*>(id.bytes); }

IUnitInfo* UnitsOf(vst3Host::Plugin& plugin) {
  void* obj = nullptr;
  IEditController* controller = plugin.controller();
  EXPECT_EQ(controller->vtbl->queryInterface(controller, Raw(kIUnitInfoIid), &obj), kResultOk);
  return static_cast<IUnitInfo*>(obj);
}

// The CLAP edition's state after loading factory preset `slot`.
std::vector<uint8_t> ClapStateWithPreset(int slot) {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
  EXPECT_TRUE(plugin) << error;
  const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  EXPECT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                  std::to_string(slot).c_str()));
  return plugin->saveState().value_or(std::vector<uint8_t>{});
}

TEST(Vst3Programs, OneListOfTheFactoryPresets) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IUnitInfo* units = UnitsOf(*plugin);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->vtbl->getUnitCount(units), 1);
  UnitInfo unit{};
  ASSERT_EQ(units->vtbl->getUnitInfo(units, 0, &unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  ASSERT_EQ(units->vtbl->getProgramListCount(units), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->vtbl->getProgramListInfo(units, 0, &list), kResultOk);
  EXPECT_EQ(list.id, unit.programListId);
  EXPECT_EQ(vst3Host::ReadText(list.name), "Factory Presets");
  EXPECT_EQ(list.programCount, 95) << "the empty slot and the 94";
  String128 name{};
  ASSERT_EQ(units->vtbl->getProgramName(units, list.id, 0, name), kResultOk);
  const std::string first = vst3Host::ReadText(name);
  EXPECT_FALSE(first.empty());
  ASSERT_EQ(units->vtbl->getProgramName(units, list.id, 1, name), kResultOk);
  EXPECT_NE(vst3Host::ReadText(name), first);
  EXPECT_NE(units->vtbl->getProgramName(units, list.id, 95, name), kResultOk);
  EXPECT_NE(units->vtbl->getProgramName(units, list.id + 1, 0, name), kResultOk);
  // The program parameter names the program it selects.
  ASSERT_EQ(units->vtbl->getProgramName(units, list.id, 10, name), kResultOk);
  EXPECT_EQ(plugin->ValueText(kProgram, 10.0 / 94.0), vst3Host::ReadText(name));
  units->vtbl->release(units);
}

TEST(Vst3Programs, TheProgramParameterLoadsAPresetAsTheClapEditionDoes) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  // From the controller, on the main thread: at once.
  ASSERT_EQ(controller->vtbl->setParamNormalized(controller, kProgram, 20.0 / 94.0), kResultOk);
  EXPECT_EQ(plugin->GetState(), ClapStateWithPreset(20));
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kProgram), 20.0 / 94.0, 1e-12);
  ASSERT_FALSE(plugin->handler().calls.empty());
  EXPECT_EQ(plugin->handler().calls.back().what, "restart");
  EXPECT_EQ(static_cast<int>(plugin->handler().calls.back().value) & kParamValuesChanged, kParamValuesChanged);

  // From a block: loaded at the host's next main-thread call.
  ASSERT_TRUE(plugin->Setup(48000.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  ASSERT_TRUE(plugin->Process(true));
  vst3Host::ParameterChanges changes;
  changes.add(kProgram, 100, 33.0 / 94.0);
  Block32 block(2, 256);
  block.data.inputParameterChanges = changes.get();
  ASSERT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &block.data), kResultOk);
  plugin->GetState();  // the main-thread call
  EXPECT_EQ(plugin->GetState(), ClapStateWithPreset(33));
}

}  // namespace
}  // namespace vst3Test
