// Attribute ids a host may ask IUnitInfo::getProgramInfo for (the preset
// attributes of VST3 preset files): the ones the door answers.
#pragma once

namespace trellis::vst3 {

// The program's category, "Category" or "Category|Sub-category", which a
// host's preset browser sorts and filters by.
inline constexpr const char* kProgramAttributeInstrument = "MusicalInstrument";

}  // namespace trellis::vst3
