// The small CLAP host the LV2 door gives the instance it drives: log
// messages go to the LV2 host's log (or stderr), and the requests an LV2
// host has no use for (restart, callbacks, latency changes, which the
// latency port reports per block) are accepted and dropped.
#pragma once

#include <lv2/log/logger.h>

#include "trellis/clap/abi/clap.h"

namespace trellis::lv2 {

class DoorHost {
 public:
  // `logger` may have no log feature: messages then go to stderr.
  explicit DoorHost(const LV2_Log_Logger& logger);
  DoorHost(const DoorHost&) = delete;
  DoorHost& operator=(const DoorHost&) = delete;

  const clap_host* clap() const noexcept { return &mHost; }
  LV2_Log_Logger& logger() noexcept { return mLogger; }

 private:
  static const void* getExtension(const clap_host* host, const char* id) noexcept;
  static void log(const clap_host* host, clap_log_severity severity, const char* message) noexcept;

  clap_host mHost{};
  clap_host_log mLog{};
  clap_host_latency mLatency{};
  LV2_Log_Logger mLogger;
};

}  // namespace trellis::lv2
