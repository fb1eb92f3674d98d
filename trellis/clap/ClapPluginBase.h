// The generic CLAP plug-in object: owns the clap_plugin record handed to the
// host, turns every C call into a virtual call on the C++ object, checks call
// order, exposes the host's extensions and runs work on the main thread.
//
// Each C entry is a static trampoline that recovers the object from
// plugin_data. Nothing throws across the ABI: a trampoline that catches an
// exception answers with the call's failure value.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "trellis/clap/abi/clap.h"

namespace trellis {

class ClapPluginBase {
 public:
  ClapPluginBase(const clap_plugin_descriptor* descriptor, const clap_host* host);
  virtual ~ClapPluginBase();

  ClapPluginBase(const ClapPluginBase&) = delete;
  ClapPluginBase& operator=(const ClapPluginBase&) = delete;

  // The record the host owns a pointer to; destroy() deletes this object.
  const clap_plugin* clapPlugin() const noexcept { return &mPlugin; }

  // main thread
  virtual bool init() noexcept { return true; }
  virtual bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept;
  virtual void deactivate() noexcept {}
  // audio thread
  virtual bool startProcessing() noexcept { return true; }
  virtual void stopProcessing() noexcept {}
  virtual void reset() noexcept {}
  virtual clap_process_status process(const clap_process* process) noexcept;

  // Which optional extension tables this object hands out (main thread).
  virtual bool implementsParams() const noexcept { return false; }
  virtual bool implementsState() const noexcept { return false; }
  virtual bool implementsAudioPorts() const noexcept { return false; }
  virtual bool implementsAudioPortsConfig() const noexcept { return false; }
  virtual bool implementsLatency() const noexcept { return false; }
  virtual bool implementsTail() const noexcept { return false; }
  virtual bool implementsRender() const noexcept { return false; }
  virtual bool implementsGui() const noexcept { return false; }
  virtual bool implementsPresetLoad() const noexcept { return false; }
  virtual bool implementsRemoteControls() const noexcept { return false; }
  virtual bool implementsConfigurableAudioPorts() const noexcept { return false; }
  virtual bool implementsContextMenu() const noexcept { return false; }
  virtual bool implementsParamIndication() const noexcept { return false; }

  // Tables of further extensions a subclass hands out, by id; null for an
  // id it does not know (main thread).
  virtual const void* furtherExtension(const char*) noexcept { return nullptr; }

  // clap.params: main thread (value on any thread, flush on main or audio)
  virtual uint32_t paramsCount() const noexcept { return 0; }
  virtual bool paramsInfo(uint32_t, clap_param_info*) const noexcept { return false; }
  virtual bool paramsValue(clap_id, double*) noexcept { return false; }
  virtual bool paramsValueToText(clap_id, double, char*, uint32_t) noexcept { return false; }
  virtual bool paramsTextToValue(clap_id, const char*, double*) noexcept { return false; }
  virtual void paramsFlush(const clap_input_events*, const clap_output_events*) noexcept {}

  // clap.state: main thread
  virtual bool stateSave(const clap_ostream*) noexcept { return false; }
  virtual bool stateLoad(const clap_istream*) noexcept { return false; }

  // clap.state-context/2: main thread
  virtual bool stateContextSave(const clap_ostream*, uint32_t) noexcept { return false; }
  virtual bool stateContextLoad(const clap_istream*, uint32_t) noexcept { return false; }

  // clap.audio-ports and clap.audio-ports-config: main thread
  virtual uint32_t audioPortsCount(bool) const noexcept { return 0; }
  virtual bool audioPortsInfo(uint32_t, bool, clap_audio_port_info*) const noexcept { return false; }
  virtual uint32_t audioPortsConfigCount() noexcept { return 0; }
  virtual bool audioPortsGetConfig(uint32_t, clap_audio_ports_config*) noexcept { return false; }
  virtual bool audioPortsSetConfig(clap_id) noexcept { return false; }

  // clap.configurable-audio-ports/1: main thread, inactive
  virtual bool configurableAudioPortsCanApply(const clap_audio_port_configuration_request*, uint32_t) noexcept {
    return false;
  }
  virtual bool configurableAudioPortsApply(const clap_audio_port_configuration_request*, uint32_t) noexcept {
    return false;
  }

  // clap.latency, clap.tail (main or audio), clap.render (main)
  virtual uint32_t latencyGet() const noexcept { return 0; }
  virtual uint32_t tailGet() const noexcept { return 0; }
  virtual bool renderHasHardRealtimeRequirement() noexcept { return false; }
  virtual bool renderSetMode(clap_plugin_render_mode) noexcept { return false; }

  // clap.gui: main thread
  virtual bool guiIsApiSupported(const char*, bool) noexcept { return false; }
  virtual bool guiGetPreferredApi(const char**, bool*) noexcept { return false; }
  virtual bool guiCreate(const char*, bool) noexcept { return false; }
  virtual void guiDestroy() noexcept {}
  virtual bool guiSetScale(double) noexcept { return false; }
  virtual bool guiGetSize(uint32_t*, uint32_t*) noexcept { return false; }
  virtual bool guiCanResize() noexcept { return false; }
  virtual bool guiGetResizeHints(clap_gui_resize_hints*) noexcept { return false; }
  virtual bool guiAdjustSize(uint32_t*, uint32_t*) noexcept { return false; }
  virtual bool guiSetSize(uint32_t, uint32_t) noexcept { return false; }
  virtual bool guiSetParent(const clap_window*) noexcept { return false; }
  virtual bool guiSetTransient(const clap_window*) noexcept { return false; }
  virtual void guiSuggestTitle(const char*) noexcept {}
  virtual bool guiShow() noexcept { return false; }
  virtual bool guiHide() noexcept { return false; }

  // clap.preset-load/2: main thread
  virtual bool presetLoadFromLocation(uint32_t, const char*, const char*) noexcept { return false; }

  // clap.remote-controls/2: main thread
  virtual uint32_t remoteControlsCount() noexcept { return 0; }
  virtual bool remoteControlsGet(uint32_t, clap_remote_controls_page*) noexcept { return false; }

  // clap.context-menu/1: main thread
  virtual bool contextMenuPopulate(const clap_context_menu_target*, const clap_context_menu_builder*) noexcept {
    return false;
  }
  virtual bool contextMenuPerform(const clap_context_menu_target*, clap_id) noexcept { return false; }

  // clap.param-indication/4: main thread
  virtual void paramIndicationSetMapping(clap_id, bool, const clap_color*, const char*, const char*) noexcept {}
  virtual void paramIndicationSetAutomation(clap_id, uint32_t, const clap_color*) noexcept {}

  // Lifecycle, readable from any thread.
  bool isActive() const noexcept { return mActive.load(); }
  bool isProcessing() const noexcept { return mProcessing.load(); }
  bool isBeingDestroyed() const noexcept { return mBeingDestroyed.load(); }

  // The host and the extensions it offers (looked up once, at init).
  const clap_host* host() const noexcept { return mHost; }
  const clap_host_log* hostLog() const noexcept { return mHostLog; }
  const clap_host_thread_check* hostThreadCheck() const noexcept { return mHostThreadCheck; }
  const clap_host_params* hostParams() const noexcept { return mHostParams; }
  const clap_host_latency* hostLatency() const noexcept { return mHostLatency; }
  const clap_host_tail* hostTail() const noexcept { return mHostTail; }
  const clap_host_gui* hostGui() const noexcept { return mHostGui; }
  const clap_host_preset_load* hostPresetLoad() const noexcept { return mHostPresetLoad; }
  const clap_host_track_info* hostTrackInfo() const noexcept { return mHostTrackInfo; }
  const clap_host_context_menu* hostContextMenu() const noexcept { return mHostContextMenu; }

  // Logs through the host's clap.log, or to stderr when it has none (any thread).
  void log(clap_log_severity severity, const char* message) const noexcept;
  void hostMisbehaving(const char* message) const noexcept;

  // True only when the host's thread check says so; without the extension the
  // answer is "unknown" and callers treat it as "not the main thread".
  bool isMainThread() const noexcept;
  // True only when the host's thread check says this is not its main thread.
  bool isKnownNonMainThread() const noexcept;
  bool isAudioThread() const noexcept;

  // Runs f now when on the main thread, else queues it and asks the host for
  // on_main_thread (any thread; takes the queue mutex, never on the audio path
  // of a steady state).
  void runOnMainThread(std::function<void()> f);

 protected:
  // Host extensions are fetched lazily so a host may answer get_extension
  // only after create_plugin returned.
  void lookUpHostExtensions() noexcept;

 private:
  void onMainThread() noexcept;

  static ClapPluginBase* from(const clap_plugin* plugin) noexcept;

  static bool clapInit(const clap_plugin* plugin) noexcept;
  static void clapDestroy(const clap_plugin* plugin) noexcept;
  static bool clapActivate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames,
                           uint32_t maxFrames) noexcept;
  static void clapDeactivate(const clap_plugin* plugin) noexcept;
  static bool clapStartProcessing(const clap_plugin* plugin) noexcept;
  static void clapStopProcessing(const clap_plugin* plugin) noexcept;
  static void clapReset(const clap_plugin* plugin) noexcept;
  static clap_process_status clapProcess(const clap_plugin* plugin, const clap_process* process) noexcept;
  static const void* clapGetExtension(const clap_plugin* plugin, const char* id) noexcept;
  static void clapOnMainThread(const clap_plugin* plugin) noexcept;

  static const clap_plugin_params sParams;
  static const clap_plugin_state sState;
  static const clap_plugin_audio_ports sAudioPorts;
  static const clap_plugin_audio_ports_config sAudioPortsConfig;
  static const clap_plugin_latency sLatency;
  static const clap_plugin_tail sTail;
  static const clap_plugin_render sRender;
  static const clap_plugin_gui sGui;
  static const clap_plugin_preset_load sPresetLoad;
  static const clap_plugin_state_context sStateContext;
  static const clap_plugin_configurable_audio_ports sConfigurableAudioPorts;
  static const clap_plugin_remote_controls sRemoteControls;
  static const clap_plugin_context_menu sContextMenu;
  static const clap_plugin_param_indication sParamIndication;

  clap_plugin mPlugin{};
  const clap_host* mHost = nullptr;

  const clap_host_log* mHostLog = nullptr;
  const clap_host_thread_check* mHostThreadCheck = nullptr;
  const clap_host_params* mHostParams = nullptr;
  const clap_host_latency* mHostLatency = nullptr;
  const clap_host_tail* mHostTail = nullptr;
  const clap_host_gui* mHostGui = nullptr;
  const clap_host_preset_load* mHostPresetLoad = nullptr;
  const clap_host_track_info* mHostTrackInfo = nullptr;
  const clap_host_context_menu* mHostContextMenu = nullptr;

  std::atomic<bool> mInitialized{false};
  std::atomic<bool> mActive{false};
  std::atomic<bool> mProcessing{false};
  std::atomic<bool> mBeingDestroyed{false};

  std::mutex mMainThreadQueueMutex;
  std::deque<std::function<void()>> mMainThreadQueue;
};

}  // namespace trellis
