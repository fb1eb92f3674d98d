// Vantor's 94 factory presets, added to the preset store after the default preset.
#pragma once

#include "trellis/IPluginCore.h"

namespace quillmere {

// Fills the next 94 free preset slots. Call right after MakeDefaultPreset, with
// the parameters initialised by InitVantorParams.
void MakeFactoryPresets(trellis::IPluginCore& core);

}  // namespace quillmere
