// Vantor's VST3 identity: one class (processor and controller in one object),
// stereo or mono main buses with a sidechain of the same width, the factory
// presets grouped as in the editor's preset menu.
#include "trellis/vst3/Vst3Identity.h"

#include "plugin/presets/FactoryPresetGroups.h"

namespace trellis::vst3 {

namespace {
// Stereo 2.2-2 and mono 1.1-1, as the LV2 editions use them.
const BusLayout kLayouts[] = {
    {kArrStereo, 2, 5},
    {kArrMono, 1, 1},
};

const char* ProgramGroup(int program) { return quillmere::PresetGroupName(quillmere::FactoryPresetGroup(program)); }
}  // namespace

const Vst3Identity kVst3Identity = {
    IidFromWords(0x809D07AC, 0xA8584B6E, 0x996FBD4B, 0x7A9AF9C0),
    kFxDynamics,
    "mailto:support@quillmere.audio",
    kLayouts,
    static_cast<int>(sizeof(kLayouts) / sizeof(kLayouts[0])),
    &ProgramGroup,
};

}  // namespace trellis::vst3
