// Loading and unloading a .clap module through the dynamic loader.
#include "host/Module.h"

#include <dlfcn.h>

namespace clapHost {

namespace {
// Writes the message only when the caller passed somewhere to put it, so every caller of load may
// pass a null error pointer.
void setError(std::string* error, std::string text) {
  if (error)
    *error = std::move(text);
}
}  // namespace

std::shared_ptr<Module> Module::load(const std::string& path, std::string* error) {
  // RTLD_LOCAL keeps the module's symbols from clashing with ours or another module's.
  void* handle = dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
  if (!handle) {
    // dlerror may return null, so the message falls back to "unknown".
    const char* why = dlerror();
    setError(error, std::string("dlopen failed: ") + (why ? why : "unknown"));
    return nullptr;
  }
  auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
  if (!entry) {
    setError(error, "no clap_entry symbol in " + path);
    // Each failure after a successful dlopen closes the handle before returning, so a rejected
    // file is never left loaded.
    dlclose(handle);
    return nullptr;
  }
  if (!clap_version_is_compatible(entry->clap_version)) {
    setError(error, "incompatible CLAP version in " + path);
    dlclose(handle);
    return nullptr;
  }
  // A null init entry counts as a failed init, and init receives the module path.
  if (!entry->init || !entry->init(path.c_str())) {
    setError(error, "clap_entry.init failed for " + path);
    dlclose(handle);
    return nullptr;
  }
  return std::shared_ptr<Module>(new Module(path, handle, entry));
}

Module::Module(std::string path, void* handle, const clap_plugin_entry_t* entry)
    : path_(std::move(path)), handle_(handle), entry_(entry) {}

// deinit runs before dlclose because its code lives inside the library being unloaded.
Module::~Module() {
  if (entry_->deinit)
    entry_->deinit();
  dlclose(handle_);
}

const void* Module::factory(const char* factoryId) const {
  return entry_->get_factory ? entry_->get_factory(factoryId) : nullptr;
}

const clap_plugin_factory_t* Module::pluginFactory() const {
  return static_cast<const clap_plugin_factory_t*>(factory(CLAP_PLUGIN_FACTORY_ID));
}

const clap_preset_discovery_factory_t* Module::presetDiscoveryFactory() const {
  // The current id is tried first; the compat id is used only when that lookup yields null.
  if (const void* f = factory(CLAP_PRESET_DISCOVERY_FACTORY_ID))
    return static_cast<const clap_preset_discovery_factory_t*>(f);
  return static_cast<const clap_preset_discovery_factory_t*>(
      factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT));
}

std::vector<const clap_plugin_descriptor_t*> Module::pluginDescriptors() const {
  std::vector<const clap_plugin_descriptor_t*> result;
  const auto* f = pluginFactory();
  if (!f)
    return result;
  const uint32_t count = f->get_plugin_count(f);
  for (uint32_t i = 0; i < count; ++i)
    result.push_back(f->get_plugin_descriptor(f, i));
  return result;
}

}  // namespace clapHost
