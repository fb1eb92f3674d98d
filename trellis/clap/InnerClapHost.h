// The CLAP host record a front door of another format (LV2, VST3) hands to the
// instance it holds: a name, the owner as host data, its extension lookup, and
// requests that are accepted and dropped until the door sets its own (an LV2
// host reads latency from a port and always runs the plug-in).
#pragma once

#include "trellis/clap/abi/clap.h"

namespace trellis {

inline clap_host InnerClapHost(void* owner, const char* name,
                               const void* (*getExtension)(const clap_host*, const char*) noexcept) {
  clap_host host{};
  host.clap_version = CLAP_VERSION_INIT;
  host.host_data = owner;
  host.name = name;
  host.vendor = "";
  host.url = "";
  host.version = "1.0.0";
  host.get_extension = getExtension;
  host.request_restart = [](const clap_host*) noexcept {};
  host.request_process = [](const clap_host*) noexcept {};
  host.request_callback = [](const clap_host*) noexcept {};
  return host;
}

}  // namespace trellis
