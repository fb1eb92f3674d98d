// The factory presets as the VST3 program list: one unit with one list of
// every factory preset, named as in the CLAP edition's preset discovery,
// each with its group of the editor's menu as its category, and
// the program-change parameter loading them: from the controller at once, as
// a CLAP host's preset load does; from a block at its sample, as the preset's
// values at that sample would, with the host told to read the values anew at
// its next main-thread call.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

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

// The CLAP edition with factory preset `slot` loaded, as a CLAP host loads it.
struct ClapWithPreset {
  explicit ClapWithPreset(int slot) {
    std::string error;
    auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
    plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
    EXPECT_TRUE(plugin) << error;
    if (!plugin) return;
    const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    EXPECT_TRUE(load->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                    std::to_string(slot).c_str()));
  }
  clapHost::Host host;
  std::unique_ptr<clapHost::PluginInstance> plugin;
};

std::vector<uint8_t> ClapStateWithPreset(int slot) {
  const ClapWithPreset clap(slot);
  return clap.plugin ? clap.plugin->saveState().value_or(std::vector<uint8_t>{}) : std::vector<uint8_t>{};
}

// The values (as a CLAP host sends them) of factory preset `slot`.
std::vector<double> ClapValuesOfPreset(int slot) {
  const ClapWithPreset clap(slot);
  std::vector<double> values;
  for (clap_id id = 0; id < kNumParams && clap.plugin; ++id) values.push_back(clap.plugin->paramValue(id).value_or(NAN));
  return values;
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

// VST3 lists have no groups: each program names its group of the editor's
// menu as its category attribute, for a host's preset browser.
TEST(Vst3Programs, EachProgramNamesItsMenuGroupAsItsCategory) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IUnitInfo* units = UnitsOf(*plugin);
  ASSERT_TRUE(units);
  ProgramListInfo list{};
  ASSERT_EQ(units->vtbl->getProgramListInfo(units, 0, &list), kResultOk);
  String128 value{};
  // The first preset of each group, a HiRes variant and the last slot.
  for (const auto& [program, group] : {std::pair{0, "Other"}, {1, "Drums"}, {6, "Bass"}, {10, "Vocal"},
                                       {25, "Guitar"}, {38, "Bus"}, {48, "HiRes"}, {89, "HiRes"}, {94, "Guitar"}}) {
    ASSERT_EQ(units->vtbl->getProgramInfo(units, list.id, program, "MusicalInstrument", value), kResultOk) << program;
    EXPECT_EQ(vst3Host::ReadText(value), group) << program;
  }
  EXPECT_EQ(units->vtbl->getProgramInfo(units, list.id, 1, "MusicalStyle", value), kResultFalse);
  EXPECT_NE(units->vtbl->getProgramInfo(units, list.id, 95, "MusicalInstrument", value), kResultOk);
  EXPECT_NE(units->vtbl->getProgramInfo(units, list.id + 1, 1, "MusicalInstrument", value), kResultOk);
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

  // From a block: its values in the block; the host hears of them at its
  // next main-thread call. From the controller off the main thread (a host
  // calling from its audio thread): in the next block.
  ASSERT_TRUE(plugin->Setup(48000.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  ASSERT_TRUE(plugin->Process(true));
  Block32 block(2, 256);
  vst3Host::ParameterChanges changes;
  for (const auto& [program, fromBlock] : {std::pair{33, true}, std::pair{40, false}}) {
    SCOPED_TRACE(fromBlock ? "a point in a block" : "the controller off the main thread");
    plugin->handler().calls.clear();
    changes.clear();
    if (fromBlock)
      changes.add(kProgram, 100, program / 94.0);
    else
      std::thread([&] { controller->vtbl->setParamNormalized(controller, kProgram, program / 94.0); }).join();
    block.data.inputParameterChanges = changes.get();
    ASSERT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &block.data), kResultOk);
    EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kProgram), program / 94.0, 1e-12);
    const std::vector<double> preset = ClapValuesOfPreset(program);
    for (ParamID id = 0; id < kNumParams; ++id)
      EXPECT_NEAR(ClapValueOf(id, controller->vtbl->getParamNormalized(controller, id)), preset[id], 1e-12) << id;
    plugin->GetState();  // the main-thread call
    ASSERT_FALSE(plugin->handler().calls.empty());
    EXPECT_EQ(plugin->handler().calls.back().what, "restart");
    EXPECT_EQ(static_cast<int>(plugin->handler().calls.back().value) & kParamValuesChanged, kParamValuesChanged);
  }
}

// A program-change point inside a block sounds exactly as the CLAP edition
// given the preset's values at that sample; a HiRes preset switches HiRes
// with its fade there.
TEST(Vst3Programs, AProgramChangeTakesEffectAtItsSample) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, int>> changes;  // frame, program
  };
  for (const Case& c : {Case{"one change mid-block", {{3 * 256 + 100, 20}}},
                        Case{"a HiRes preset, then back", {{10 * 256 + 37, 55}, {60 * 256 + 200, 13}}},
                        Case{"two in one block", {{5 * 256 + 1, 33}, {5 * 256 + 250, 40}}}}) {
    SCOPED_TRACE(c.what);
    Render r;
    r.partition = {256};
    for (const auto& [frame, program] : c.changes) {
      r.points.push_back({frame, kProgram, program / 94.0});
      const std::vector<double> values = ClapValuesOfPreset(program);
      for (clap_id id = 0; id < kNumParams; ++id) r.clapEvents.push_back({frame, id, values[id]});
    }
    const Channels vst3 = RenderVst3(r);
    const Channels clap = RenderClap(r);
    ASSERT_EQ(vst3.size(), clap.size());
    EXPECT_EQ(MaxDifference(vst3, clap), 0.0);
    // Not the sound without the change.
    Render unchanged = r;
    unchanged.clapEvents.clear();
    EXPECT_GT(MaxDifference(vst3, RenderClap(unchanged)), 1e-3);
  }
}

}  // namespace
}  // namespace vst3Test
