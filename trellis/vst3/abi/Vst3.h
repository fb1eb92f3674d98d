// The project's declarations of the VST3 binary interface, with their
// compile-time pins.
#pragma once

#include "trellis/vst3/abi/Interfaces.h"
#include "trellis/vst3/abi/LayoutChecks.h"
