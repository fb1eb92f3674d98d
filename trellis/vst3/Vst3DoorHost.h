// The small CLAP host the VST3 door gives the instance it drives. Requests
// come from any of the instance's threads and only raise flags; the door
// acts on them on the VST3 host's main thread (a callback, a parameter
// rescan), where it may call the host.
#pragma once

#include <atomic>

#include "trellis/clap/abi/clap.h"

namespace trellis::vst3 {

class DoorHost {
 public:
  DoorHost();
  DoorHost(const DoorHost&) = delete;
  DoorHost& operator=(const DoorHost&) = delete;

  const clap_host* clap() const noexcept { return &mHost; }

  // Main thread: takes a raised flag down, reporting whether it was up.
  bool TakeCallbackRequest() noexcept { return mCallbackRequested.exchange(false); }
  bool TakeRescanRequest() noexcept { return mRescanRequested.exchange(false); }

 private:
  static const void* GetExtension(const clap_host* host, const char* id) noexcept;
  static DoorHost* From(const clap_host* host) noexcept { return static_cast<DoorHost*>(host->host_data); }

  clap_host mHost{};
  clap_host_log mLog{};
  clap_host_latency mLatency{};
  clap_host_params mParams{};
  std::atomic<bool> mCallbackRequested{false};
  std::atomic<bool> mRescanRequested{false};
};

}  // namespace trellis::vst3
