// The group of every factory preset slot, chosen by hand from what the preset
// was made for (its name and settings), so nothing is guessed at run time.
#include "plugin/presets/FactoryPresetGroups.h"

#include <iterator>

namespace quillmere {

namespace {

using G = EPresetGroup;
constexpr G D = G::kDrums, B = G::kBass, Gt = G::kGuitar, V = G::kVocal, Bus = G::kBus, O = G::kOther,
            H = G::kHiRes;

// Indexed by slot: 0 "Empty", then the factory presets 1 to 94.
constexpr EPresetGroup kGroups[] = {
    O,                          // 0 Empty
    D, D, O, O, O,              // 1-5: Sex, Drums, Rock'n'Roll; Room to Breathe; Push It; Heavy Vibes; "Edgy"
    B, B, B, B,                 // 6-9: Power Bass 1, Slap Power Bass, Acoustic Bass 1, Acoustic Bass Natural
    V, O,                       // 10 Voiceover, 11 Ambient Pad Stabilizer
    D, D, D, D, D, D, D, D, D, D, D, D, D,  // 12-24: Drums Kick ... Drums Ride 2
    Gt, Gt, Gt, Gt,             // 25-28: Guitar Electric 1-4
    B,                          // 29 Bass Puncher
    V, V, V, V, V, V, V, V,     // 30-37: Vocal 1 ... Vocal Mrs. Nasty
    Bus, Bus, Bus, Bus, Bus, Bus, Bus, Bus, Bus, Bus,  // 38-47: BussComp ...
    H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H,  // 48-68: HiRes variants of 6-26
    H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H,  // 69-89: HiRes variants of 27-47
    B,                          // 90 Bass Guitar - Faith No Less
    Gt, Gt, Gt, Gt,             // 91-94: Guitar - Chunk Attack ... A Distressing Baritone
};
static_assert(std::size(kGroups) == 95, "one group per factory preset slot");

}  // namespace

const char* PresetGroupName(EPresetGroup group) {
  switch (group) {
    case G::kDrums: return "Drums";
    case G::kBass: return "Bass";
    case G::kGuitar: return "Guitar";
    case G::kVocal: return "Vocal";
    case G::kBus: return "Bus";
    case G::kOther: return "Other";
    case G::kHiRes: return "HiRes";
  }
  return "Other";
}

EPresetGroup FactoryPresetGroup(int slot) {
  return slot >= 0 && slot < static_cast<int>(std::size(kGroups)) ? kGroups[slot] : G::kOther;
}

int FactoryPresetGroupTableSize() { return static_cast<int>(std::size(kGroups)); }

}  // namespace quillmere
