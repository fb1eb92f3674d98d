// Module-wide state of the CLAP entry: the path given to clap_init, the
// descriptor and the nesting count, all guarded by one mutex.
#pragma once

#include <mutex>

#include "trellis/clap/abi/clap.h"

namespace trellis::entry {

// The entry lock; also held by the preset-discovery factory while it creates a provider.
std::mutex& Mutex();
// Valid only under Mutex(); null while the module is not initialised.
const clap_plugin_descriptor* DescriptorLocked();
bool InitializedLocked();

}  // namespace trellis::entry
