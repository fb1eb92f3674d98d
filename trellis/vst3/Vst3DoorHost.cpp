#include "trellis/vst3/Vst3DoorHost.h"

#include <cstdio>
#include <cstring>

#include "trellis/clap/InnerClapHost.h"

namespace trellis::vst3 {

DoorHost::DoorHost() {
  mHost = InnerClapHost(this, "VST3 host", GetExtension);
  mHost.request_callback = [](const clap_host* host) noexcept {
    if (host) From(host)->mCallbackRequested = true;
  };
  // The door reads the latency after every block and tells the host itself;
  // a restart (deactivate, activate) is never needed for that.
  mHost.request_restart = [](const clap_host*) noexcept {};
  mLog.log = [](const clap_host*, clap_log_severity, const char* message) noexcept {
    if (message) std::fprintf(stderr, "%s\n", message);
  };
  mLatency.changed = [](const clap_host*) noexcept {};
  mParams.rescan = [](const clap_host* host, clap_param_rescan_flags) noexcept {
    if (host) From(host)->mRescanRequested = true;
  };
  mParams.clear = [](const clap_host*, clap_id, clap_param_clear_flags) noexcept {};
  // Queued gestures wait for the next block or main-thread call.
  mParams.request_flush = [](const clap_host* host) noexcept {
    if (host) From(host)->mCallbackRequested = true;
  };
}

const void* DoorHost::GetExtension(const clap_host* host, const char* id) noexcept {
  if (!host || !id) return nullptr;
  DoorHost* self = From(host);
  if (!std::strcmp(id, CLAP_EXT_LOG)) return &self->mLog;
  if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &self->mLatency;
  if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &self->mParams;
  return nullptr;
}

}  // namespace trellis::vst3
