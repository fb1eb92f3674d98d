// The module's class factory: one class, the plug-in (processor and
// controller in one object), described from the plug-in's CLAP identity and
// its VST3 identity.
#pragma once

#include "trellis/vst3/abi/Vst3.h"

namespace trellis::vst3 {

// The module-wide factory; each call adds a reference for the caller.
IPluginFactory* AcquireFactory() noexcept;

// The factory's information, as the factory and moduleinfo.json give it.
PFactoryInfo FactoryInfo() noexcept;
PClassInfo2 ProcessorClassInfo() noexcept;

}  // namespace trellis::vst3
