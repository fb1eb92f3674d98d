// What the factory hands to a new plug-in instance, and the plug-in's identity
// that the module entry publishes in its descriptor.
#pragma once

#include "trellis/clap/abi/clap.h"

namespace trellis {

class IClapPlugin;

struct InstanceInfo {
  const clap_plugin_descriptor* descriptor = nullptr;
  const clap_host* host = nullptr;
  // Set only for the short-lived instance that reads the factory presets for
  // preset discovery: such an instance starts no timer and is never activated.
  bool presetScan = false;
};

// Texts of the plug-in descriptor; defined once by the plug-in.
struct PluginIdentity {
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const char* description;
  const char* const* features;  // null-terminated
  const char* presetProviderName;
};

extern const PluginIdentity kPluginIdentity;

// A descriptor with the plug-in's identity under `name` (an edition's own name
// where a module offers the instance under several).
inline clap_plugin_descriptor DescriptorOf(const PluginIdentity& id, const char* name) {
  clap_plugin_descriptor d{};
  d.clap_version = CLAP_VERSION_INIT;
  d.id = id.id;
  d.name = name;
  d.vendor = id.vendor;
  d.url = id.url;
  d.manual_url = "";
  d.support_url = id.url;
  d.version = id.version;
  d.description = id.description;
  d.features = id.features;
  return d;
}

// Constructs the one plug-in this module offers; defined by the plug-in.
// Serialised process-wide: only one instance is ever being constructed.
IClapPlugin* MakePlug(const InstanceInfo& info);

// The function pointer type the preset provider stores.
using MakePlugFunction = IClapPlugin* (*)(const InstanceInfo&);

}  // namespace trellis
