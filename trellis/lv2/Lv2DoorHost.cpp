/*
 * Gives the CLAP instance behind an LV2 plug-in the host it calls back into. The constructor
 * builds the clap_host through InnerClapHost with getExtension as its extension lookup. Each
 * static callback gets its DoorHost back from host_data. getExtension offers only the log and
 * latency tables. log routes each message to the LV2 logger, or to stderr when the logger has no
 * log function.
 */
#include "trellis/lv2/Lv2DoorHost.h"

#include <cstdio>
#include <cstring>

#include "trellis/clap/InnerClapHost.h"

namespace trellis::lv2 {

DoorHost::DoorHost(const LV2_Log_Logger& logger) : mLogger(logger) {
  // Work queued for the main thread stays queued: it only tells a CLAP host
  // what an LV2 host reads from the ports.
  mHost = InnerClapHost(this, "LV2 host", getExtension);
  mLog.log = log;
  // The latency table is a no-op, so the instance may report latency changes without any effect
  // here.
  mLatency.changed = [](const clap_host*) noexcept {};
}

const void* DoorHost::getExtension(const clap_host* host, const char* id) noexcept {
  // Null for a null host or id, and for any extension other than log and latency.
  if (!host || !id) return nullptr;
  auto* self = static_cast<DoorHost*>(host->host_data);
  if (!std::strcmp(id, CLAP_EXT_LOG)) return &self->mLog;
  if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &self->mLatency;
  return nullptr;
}

void DoorHost::log(const clap_host* host, clap_log_severity severity, const char* message) noexcept {
  if (!host || !message) return;
  auto* self = static_cast<DoorHost*>(host->host_data);
  LV2_Log_Logger& logger = self->mLogger;
  // Without an LV2 log feature the message goes unformatted to stderr, and its severity is
  // dropped.
  if (!logger.log) {
    std::fprintf(stderr, "%s\n", message);
    return;
  }
  switch (severity) {
    case CLAP_LOG_DEBUG: lv2_log_trace(&logger, "%s\n", message); break;
    case CLAP_LOG_INFO: lv2_log_note(&logger, "%s\n", message); break;
    case CLAP_LOG_WARNING: lv2_log_warning(&logger, "%s\n", message); break;
    // Error, fatal and both misbehaving severities all become LV2 errors.
    default: lv2_log_error(&logger, "%s\n", message); break;
  }
}

}  // namespace trellis::lv2
