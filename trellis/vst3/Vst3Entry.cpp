// The VST3 module's exports: GetPluginFactory, and the Linux entry and exit
// every host calls around it (Ardour refuses a module without them).
#include "trellis/vst3/Vst3Factory.h"

namespace {
int gEntryCount = 0;
}

extern "C" __attribute__((visibility("default"))) trellis::vst3::IPluginFactory* GetPluginFactory() {
  return trellis::vst3::AcquireFactory();
}

// The module keeps no state that needs setting up: the factory is a static
// table and each instance builds what it needs. Counted, so that a host
// calling twice is answered the same.
extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void*) {
  ++gEntryCount;
  return true;
}

extern "C" __attribute__((visibility("default"))) bool ModuleExit() {
  if (gEntryCount > 0) --gEntryCount;
  return true;
}
