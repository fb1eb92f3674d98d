// The parameter table and the factory presets as the plug-in builds them:
// a core holding the twelve parameters and the filled preset slots.
#pragma once

#include "plugin/ParameterTable.h"
#include "plugin/presets/FactoryPresets.h"
#include "trellis/IPluginCore.h"

namespace lv2ttl {

class VantorTables : public trellis::IPluginCore {
 public:
  static constexpr int kPresetSlots = 100;
  VantorTables() : trellis::IPluginCore(MakeConfig()) {
    quillmere::InitVantorParams(*this);
    MakeDefaultPreset(nullptr, 1);
    quillmere::MakeFactoryPresets(*this);
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}

 private:
  static trellis::Config MakeConfig() {
    trellis::Config config;
    config.nParams = quillmere::kNumParams;
    config.nPresets = kPresetSlots;
    return config;
  }
};

}  // namespace lv2ttl
