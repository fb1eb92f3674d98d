// Vantor's parameter table and factory presets, checked against a hand-kept copy
// of the preset table (data/factory_presets.tsv, HiRes variants written out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/presets/FactoryPresets.h"
#include "plugin/ParameterTable.h"
#include "trellis/IPluginCore.h"

namespace {

using namespace quillmere;

// Number of preset slots the core is built with; the last test expects every slot past the filled
// rows to stay uninitialised and to be named "empty".
constexpr int kPresetSlots = 100;
// The data file must yield exactly this many rows, and the last test treats slots from this index
// up to kPresetSlots - 1 as the unfilled ones.
constexpr int kFilledSlots = 95;

// A core with Vantor's parameter count and preset slots whose constructor creates the parameters
// first and only then makes the default preset and the factory presets, so each test starts from a
// fully built table.
class VantorCore : public trellis::IPluginCore {
 public:
  VantorCore() : trellis::IPluginCore(MakeConfig()) {
    InitVantorParams(*this);
    MakeDefaultPreset(nullptr, 1);
    MakeFactoryPresets(*this);
  }
  // Both UI-to-host notifications have empty bodies because no host is attached in these tests.
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}

 private:
  // Static so it can run in the base-class initialiser, before the derived object exists.
  static trellis::Config MakeConfig() {
    trellis::Config config;
    config.nParams = kNumParams;
    config.nPresets = kPresetSlots;
    return config;
  }
};

// One row of the data file: slot index, preset name, then one value per parameter in index order.
struct ExpectedPreset {
  int slot = 0;
  std::string name;
  std::vector<double> values;
};

// Skips blank and '#' lines and splits each remaining line on tabs. A missing file reads as zero
// rows, which the size assertion at 114 reports. A field that is not a number becomes 0 via atoi
// or strtod rather than failing here; a wrong field count is caught by the check at 120.
std::vector<ExpectedPreset> ReadExpectedPresets() {
  std::vector<ExpectedPreset> presets;
  std::ifstream file(VANTOR_FACTORY_PRESETS_TSV);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    ExpectedPreset preset;
    std::getline(fields, field, '\t');
    preset.slot = std::atoi(field.c_str());
    // The name ends at the next tab, so names may contain spaces but not tabs.
    std::getline(fields, preset.name, '\t');
    while (std::getline(fields, field, '\t')) preset.values.push_back(std::strtod(field.c_str(), nullptr));
    presets.push_back(preset);
  }
  return presets;
}

}  // namespace

TEST(ParameterTable, NamesDefaultsAndTexts) {
  VantorCore core;
  const struct {
    int index;
    const char* name;
    double min, max, defaultValue;
    const char* defaultText;  // display with label
  } cases[] = {
      {kThreshold, "Threshold", -60, 0, 0, "0.0 dB"},
      {kRatio, "Ratio", 0, 4, 0, "4:1"},
      {kCompensation, "Compensation", -20, 20, 0, "0.0 dB"},
      {kAttack, "Attack", 5, 2000, 20, "20 uS"},
      {kRelease, "Release", 1, 1000, 250, "250 mS"},
      {kParallel, "Parallel", 0, 100, 0, "0.00 %"},
      {kHiRes, "HiRes", 0, 1, 0, "Off"},
      {kDetectorHPF, "Detector HPF", 10, 200, 10, "Off"},
      {kSidechain, "Sidechain", 0, 1, 0, "Off"},
      {kImpetus, "Impetus", 0, 100, 0, "0.00 %"},
      {kAutoMakeup, "Auto Makeup", 0, 1, 0, "Off"},
      {kMeter, "Meter", 0, 1, 0, "Output"},
  };
  ASSERT_EQ(core.NParams(), kNumParams);
  for (const auto& c : cases) {
    const trellis::IParam& param = *core.GetParam(c.index);
    std::string text;
    param.GetDisplayWithLabel(text);
    EXPECT_STREQ(param.GetName(), c.name);
    EXPECT_EQ(param.GetMin(), c.min) << c.name;
    EXPECT_EQ(param.GetMax(), c.max) << c.name;
    EXPECT_EQ(param.GetDefault(), c.defaultValue) << c.name;
    // Building the presets must leave every parameter at its default, not at the last preset's
    // values.
    EXPECT_EQ(param.Value(), c.defaultValue) << c.name;
    EXPECT_EQ(text, c.defaultText) << c.name;
    // HiRes is the only parameter that must not be automatable.
    EXPECT_EQ(param.GetCanAutomate(), c.index != kHiRes) << c.name;
    // Continuous parameters are not quantised, switches are.
    const bool isSwitch = param.Type() == trellis::kParamTypeEnum;
    EXPECT_EQ(param.GetStepped(), isSwitch) << c.name;
  }

  // Ratio's range 0..4 gives five steps, one text each.
  const char* ratioTexts[] = {"4:1", "8:1", "12:1", "20:1", "All In"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(core.GetParam(kRatio)->GetDisplayText(i), ratioTexts[i]);
  EXPECT_STREQ(core.GetParam(kMeter)->GetDisplayText(1), "Gain Red.");
  EXPECT_STREQ(core.GetParam(kHiRes)->GetDisplayText(1), "On");
}

TEST(FactoryPresets, EveryPresetMatchesTheTable) {
  const std::vector<ExpectedPreset> expected = ReadExpectedPresets();
  ASSERT_EQ(expected.size(), static_cast<size_t>(kFilledSlots)) << "data file " << VANTOR_FACTORY_PRESETS_TSV;

  VantorCore core;
  ASSERT_EQ(core.NPresets(), kPresetSlots);
  for (const ExpectedPreset& preset : expected) {
    SCOPED_TRACE("slot " + std::to_string(preset.slot) + " \"" + preset.name + "\"");
    // Asserted so the indexing of values below stays in bounds.
    ASSERT_EQ(preset.values.size(), static_cast<size_t>(kNumParams));
    EXPECT_TRUE(core.IsPresetInitialized(preset.slot));
    EXPECT_EQ(std::string(core.GetPresetName(preset.slot)), preset.name);
    // Asserted because comparing values after a failed restore would only repeat the failure for
    // every parameter.
    ASSERT_TRUE(core.RestorePreset(preset.slot));
    for (int i = 0; i < kNumParams; ++i)
      EXPECT_EQ(core.GetParam(i)->Value(), preset.values[static_cast<size_t>(i)]) << core.GetParam(i)->GetName();
  }

  for (int slot = kFilledSlots; slot < kPresetSlots; ++slot) {
    EXPECT_FALSE(core.IsPresetInitialized(slot)) << slot;
    EXPECT_STREQ(core.GetPresetName(slot), "empty") << slot;
  }
}
