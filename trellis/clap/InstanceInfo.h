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

// Constructs the one plug-in this module offers; defined by the plug-in.
// Serialised process-wide: only one instance is ever being constructed.
IClapPlugin* MakePlug(const InstanceInfo& info);

// The function pointer type the preset provider stores.
using MakePlugFunction = IClapPlugin* (*)(const InstanceInfo&);

}  // namespace trellis
