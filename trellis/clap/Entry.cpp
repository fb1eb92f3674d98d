// The module's one exported symbol, clap_entry, and the plug-in factory.
#include "trellis/clap/Entry.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/clap/InstanceInfo.h"
#include "trellis/clap/PresetProvider.h"

namespace trellis::entry {

namespace {

// The one lock for the module's entry state: clap_init, clap_deinit, factory lookups and plug-in
// creation all hold it, and Entry.h hands it out so preset discovery can hold it too.
std::mutex gClapEntryMutex;
// Nesting count: each successful clapInit adds one and each clapDeinit removes one; the path and
// descriptor exist only while it is above zero.
int gClapEntryInitCount = 0;
std::string gPluginPath;
std::unique_ptr<clap_plugin_descriptor> gPluginDesc;

// Only the first successful call stores the path and builds the descriptor. A later call succeeds
// only for the same path and just adds to the count: after init("/a") twice the count is 2, and
// init("/b") then fails and leaves it at 2. A null or empty path fails before the lock is taken.
bool clapInit(const char* pluginPath) noexcept {
  if (!pluginPath || !*pluginPath) return false;
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  try {
    if (gClapEntryInitCount > 0) {
      if (gPluginPath != pluginPath) return false;
      ++gClapEntryInitCount;
      return true;
    }
    // The string assignment can throw; the catch turns that into a failed init with the count
    // still zero.
    gPluginPath = pluginPath;
  } catch (...) {
    return false;
  }
  // On failed allocation the stored path is cleared, so the next init starts from nothing.
  gPluginDesc.reset(new (std::nothrow) clap_plugin_descriptor{});
  if (!gPluginDesc) {
    gPluginPath.clear();
    return false;
  }
  *gPluginDesc = DescriptorOf(kPluginIdentity, kPluginIdentity.name);
  gClapEntryInitCount = 1;
  return true;
}

void clapDeinit() noexcept {
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  // A deinit without a matching init is ignored, so the count never goes below zero.
  if (gClapEntryInitCount <= 0) return;
  if (--gClapEntryInitCount == 0) {
    gPluginPath.clear();
    gPluginDesc.reset();
  }
}

uint32_t clapGetPluginCount(const clap_plugin_factory*) noexcept { return 1; }

// Only index 0 exists. The pointer stays valid until the last clapDeinit resets the descriptor.
const clap_plugin_descriptor* clapGetPluginDescriptor(const clap_plugin_factory*, uint32_t index) noexcept {
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (index != 0 || gClapEntryInitCount <= 0) return nullptr;
  return gPluginDesc.get();
}

const clap_plugin* clapCreatePlugin(const clap_plugin_factory*, const clap_host* host, const char* pluginId) noexcept {
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (!host || !pluginId || !gPluginDesc || gClapEntryInitCount <= 0) return nullptr;
  // A host whose CLAP major version is 0 gets no plug-in.
  if (host->clap_version.major == 0) return nullptr;
  if (std::strcmp(pluginId, gPluginDesc->id) != 0) return nullptr;
  try {
    InstanceInfo info{gPluginDesc.get(), host, false};
    IClapPlugin* plugin = MakePlug(info);
    return plugin ? plugin->clapPlugin() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

const clap_plugin_factory gClapFactory = {clapGetPluginCount, clapGetPluginDescriptor, clapCreatePlugin};

// Both preset-discovery ids lead to the same factory; an unknown id, a null id or an uninitialised
// module gives null.
const void* clapGetFactory(const char* factoryId) noexcept {
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (gClapEntryInitCount <= 0 || !factoryId) return nullptr;
  if (!std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID)) return &gClapFactory;
  if (!std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) ||
      !std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT))
    return &PresetDiscoveryFactory();
  return nullptr;
}

}  // namespace

// The two Locked accessors read the guarded state and expect the caller to hold Mutex().
std::mutex& Mutex() { return gClapEntryMutex; }
const clap_plugin_descriptor* DescriptorLocked() { return gPluginDesc.get(); }
bool InitializedLocked() { return gClapEntryInitCount > 0; }

}  // namespace trellis::entry

extern "C" {
// Default visibility lets the host find the symbol even when the build hides the others.
__attribute__((visibility("default"))) extern const clap_plugin_entry clap_entry;
const clap_plugin_entry clap_entry = {
    CLAP_VERSION_INIT,
    trellis::entry::clapInit,
    trellis::entry::clapDeinit,
    trellis::entry::clapGetFactory,
};
}
