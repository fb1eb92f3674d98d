// What each factory preset is for, as the editor's preset menu groups them.
// The HiRes variants (slots 48 to 89) form a group of their own, in the order
// of their base presets, so the ordinary groups stay short and the HiRes
// choice is one visible step rather than a mark to discover beside each name.
#pragma once

namespace quillmere {

enum class EPresetGroup { kDrums, kBass, kGuitar, kVocal, kBus, kOther, kHiRes };
inline constexpr int kNumPresetGroups = 7;

// The group's menu title ("Drums", ..., "HiRes").
const char* PresetGroupName(EPresetGroup group);

// The group of factory preset slot `slot` (0 "Empty" to 94); kOther for a
// slot outside the table.
EPresetGroup FactoryPresetGroup(int slot);

// Number of factory preset slots the table covers (95).
int FactoryPresetGroupTableSize();

}  // namespace quillmere
