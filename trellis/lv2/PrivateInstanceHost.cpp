/*
 * Hosts the editor's private CLAP instance for an LV2 UI without instance access. The constructor
 * records the calling thread as the main thread and makes request_callback only raise an atomic
 * flag. Create makes, initialises and reconfigures a single instance. RunMainThreadWork, called
 * from the UI's idle, runs on_main_thread once for each raised flag, and the destructor destroys
 * the instance.
 */
#include "trellis/lv2/PrivateInstanceHost.h"

#include <cstring>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/clap/InstanceInfo.h"
#include "trellis/clap/InnerClapHost.h"

namespace trellis::lv2 {

PrivateInstanceHost::PrivateInstanceHost() : mMainThread(std::this_thread::get_id()) {
  mHost = InnerClapHost(this, "LV2 UI", GetExtension);
  // May be called from any thread, such as the editor's display thread; it only sets the flag.
  mHost.request_callback = [](const clap_host* host) noexcept {
    static_cast<PrivateInstanceHost*>(host->host_data)->mCallbackRequested.store(true, std::memory_order_release);
  };
  mThreadCheck.is_main_thread = IsMainThread;
  // Always false, since this instance is never activated and never processes.
  mThreadCheck.is_audio_thread = [](const clap_host*) noexcept { return false; };

  mDescriptor = DescriptorOf(kPluginIdentity, kPluginIdentity.name);
}

PrivateInstanceHost::~PrivateInstanceHost() {
  if (mPlugin) mPlugin->destroy(mPlugin);
}

IClapPlugin* PrivateInstanceHost::Create(const Edition& edition) {
  // A host holds at most one instance; a second call gives null.
  if (mPlugin) return nullptr;
  IClapPlugin* plugin = nullptr;
  try {
    plugin = MakePlug(InstanceInfo{&mDescriptor, &mHost, false});
  } catch (...) {
    return nullptr;
  }
  if (!plugin) return nullptr;
  mPlugin = plugin->clapPlugin();
  // On init failure mPlugin stays set, so the destructor still destroys the instance.
  if (!mPlugin->init(mPlugin)) return nullptr;
  // The editor's meters show as many channels as the edition has.
  if (const auto* configs =
          static_cast<const clap_plugin_audio_ports_config*>(mPlugin->get_extension(mPlugin, CLAP_EXT_AUDIO_PORTS_CONFIG)))
    configs->select(mPlugin, edition.clapConfigId);
  return plugin;
}

void PrivateInstanceHost::RunMainThreadWork() {
  // The exchange clears the flag first, so several requests before one idle run on_main_thread
  // once.
  if (mPlugin && mCallbackRequested.exchange(false, std::memory_order_acq_rel)) mPlugin->on_main_thread(mPlugin);
}

const void* PrivateInstanceHost::GetExtension(const clap_host* host, const char* id) noexcept {
  if (!host || !id) return nullptr;
  auto* self = static_cast<PrivateInstanceHost*>(host->host_data);
  if (!std::strcmp(id, CLAP_EXT_THREAD_CHECK)) return &self->mThreadCheck;
  return nullptr;
}

bool PrivateInstanceHost::IsMainThread(const clap_host* host) noexcept {
  return std::this_thread::get_id() == static_cast<const PrivateInstanceHost*>(host->host_data)->mMainThread;
}

}  // namespace trellis::lv2
