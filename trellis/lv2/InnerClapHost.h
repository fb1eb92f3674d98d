// The CLAP host record the LV2 door and the UI's private instance hand to the
// instance they hold: a name, the owner as host data, its extension lookup and
// the requests an LV2 host has no use for (a restart or a process call: an LV2
// host reads latency from a port and always runs the plug-in).
#pragma once

#include "trellis/clap/abi/clap.h"

namespace trellis::lv2 {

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

}  // namespace trellis::lv2
