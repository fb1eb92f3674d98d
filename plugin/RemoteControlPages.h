// The two controller pages Vantor offers a host: the compressor's continuous
// controls and its switches.
#pragma once

#include "trellis/clap/IClapPlugin.h"

namespace quillmere {

void AddVantorRemoteControlPages(trellis::IClapPlugin& plugin);

}  // namespace quillmere
