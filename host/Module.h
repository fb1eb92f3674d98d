// A loaded .clap module: dlopen, `clap_entry`, init with the module path, the factories;
// deinit and dlclose when the last owner lets go.
#pragma once

#include "trellis/clap/abi/clap.h"

#include <memory>
#include <string>
#include <vector>

namespace clapHost {

class Module {
public:
  // Returns null and fills `error` (if given) when the file cannot be opened, has no
  // `clap_entry`, has an incompatible version, or its init fails.
  static std::shared_ptr<Module> load(const std::string& path, std::string* error = nullptr);

  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& path() const { return path_; }
  const clap_plugin_entry_t& entry() const { return *entry_; }

  // Null when the module does not offer the factory.
  const clap_plugin_factory_t* pluginFactory() const;
  // Tries "clap.preset-discovery-factory/2", then the draft id.
  const clap_preset_discovery_factory_t* presetDiscoveryFactory() const;
  const void* factory(const char* factoryId) const;

  // Descriptors the plug-in factory lists (empty without a factory).
  std::vector<const clap_plugin_descriptor_t*> pluginDescriptors() const;

private:
  Module(std::string path, void* handle, const clap_plugin_entry_t* entry);

  std::string path_;
  void* handle_ = nullptr;
  const clap_plugin_entry_t* entry_ = nullptr;
};

}  // namespace clapHost
