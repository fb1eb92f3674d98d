// The instance an LV2 UI keeps as the editor's model when the host gives no
// instance access, and the small CLAP host it runs under. The host's UI
// thread is its main thread: work the instance queues from other threads
// (the editor's display thread asking for a preset load) waits there until
// the UI's next idle call.
#pragma once

#include <atomic>
#include <thread>

#include "trellis/clap/abi/clap.h"
#include "trellis/lv2/Lv2Edition.h"

namespace trellis {
class IClapPlugin;
}

namespace trellis::lv2 {

class PrivateInstanceHost {
 public:
  // On the thread that will be the instance's main thread.
  PrivateInstanceHost();
  ~PrivateInstanceHost();
  PrivateInstanceHost(const PrivateInstanceHost&) = delete;
  PrivateInstanceHost& operator=(const PrivateInstanceHost&) = delete;

  // An initialised, never activated instance in the edition's port
  // configuration; null when it cannot be made.
  IClapPlugin* Create(const Edition& edition);
  // Main thread: runs what the instance asked to run there.
  void RunMainThreadWork();

 private:
  static const void* GetExtension(const clap_host* host, const char* id) noexcept;
  static bool IsMainThread(const clap_host* host) noexcept;

  clap_host mHost{};
  clap_host_thread_check mThreadCheck{};
  clap_plugin_descriptor mDescriptor{};
  const std::thread::id mMainThread;
  std::atomic<bool> mCallbackRequested{false};
  const clap_plugin* mPlugin = nullptr;
};

}  // namespace trellis::lv2
