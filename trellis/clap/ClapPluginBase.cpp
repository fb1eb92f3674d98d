// Trampolines from the clap_plugin C tables to ClapPluginBase's virtuals.
#include "trellis/clap/ClapPluginBase.h"

#include <cstdio>
#include <cstring>

namespace trellis {

namespace {

// Runs f and turns an escaping exception into the call's failure value.
template <typename R, typename F>
R guarded(R failure, F&& f) noexcept {
  // Every trampoline runs through guarded because the C entry points are noexcept; an exception
  // that escaped into the host would terminate the process.
  try {
    return f();
  } catch (...) {
    return failure;
  }
}

// Works like guarded for calls with no result; an exception is caught and discarded.
template <typename F>
void guardedVoid(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

// Fills the clap_plugin table that the host sees; plugin_data points back at this object so that
// from() can recover it in every trampoline, and the table is only valid while the object lives.
ClapPluginBase::ClapPluginBase(const clap_plugin_descriptor* descriptor, const clap_host* host)
    : mHost(host) {
  mPlugin.desc = descriptor;
  mPlugin.plugin_data = this;
  mPlugin.init = clapInit;
  mPlugin.destroy = clapDestroy;
  mPlugin.activate = clapActivate;
  mPlugin.deactivate = clapDeactivate;
  mPlugin.start_processing = clapStartProcessing;
  mPlugin.stop_processing = clapStopProcessing;
  mPlugin.reset = clapReset;
  mPlugin.process = clapProcess;
  mPlugin.get_extension = clapGetExtension;
  mPlugin.on_main_thread = clapOnMainThread;
}

ClapPluginBase::~ClapPluginBase() = default;

// The default accepts any settings, since clapActivate has already checked the sample rate and
// frame range.
bool ClapPluginBase::activate(double, uint32_t, uint32_t) noexcept { return true; }

// Unless a subclass overrides it, every block returns CLAP_PROCESS_ERROR.
clap_process_status ClapPluginBase::process(const clap_process*) noexcept { return CLAP_PROCESS_ERROR; }

// Returns null for a null plugin or for one without plugin_data; every caller treats that as
// failure.
ClapPluginBase* ClapPluginBase::from(const clap_plugin* plugin) noexcept {
  if (!plugin || !plugin->plugin_data) return nullptr;
  return static_cast<ClapPluginBase*>(plugin->plugin_data);
}

// Runs from clapInit; every host pointer stays null when the host has no get_extension or does not
// offer that extension, so each use must check for null.
void ClapPluginBase::lookUpHostExtensions() noexcept {
  if (!mHost || !mHost->get_extension) return;
  auto get = [this](const char* id) { return mHost->get_extension(mHost, id); };
  mHostLog = static_cast<const clap_host_log*>(get(CLAP_EXT_LOG));
  mHostThreadCheck = static_cast<const clap_host_thread_check*>(get(CLAP_EXT_THREAD_CHECK));
  mHostParams = static_cast<const clap_host_params*>(get(CLAP_EXT_PARAMS));
  mHostLatency = static_cast<const clap_host_latency*>(get(CLAP_EXT_LATENCY));
  mHostTail = static_cast<const clap_host_tail*>(get(CLAP_EXT_TAIL));
  mHostGui = static_cast<const clap_host_gui*>(get(CLAP_EXT_GUI));
  mHostPresetLoad = static_cast<const clap_host_preset_load*>(get(CLAP_EXT_PRESET_LOAD));
  // When the host does not answer the stable id, the compat id is tried as a second choice; the
  // track info and context menu lookups below do the same.
  if (!mHostPresetLoad)
    mHostPresetLoad = static_cast<const clap_host_preset_load*>(get(CLAP_EXT_PRESET_LOAD_COMPAT));
  mHostTrackInfo = static_cast<const clap_host_track_info*>(get(CLAP_EXT_TRACK_INFO));
  if (!mHostTrackInfo)
    mHostTrackInfo = static_cast<const clap_host_track_info*>(get(CLAP_EXT_TRACK_INFO_COMPAT));
  mHostContextMenu = static_cast<const clap_host_context_menu*>(get(CLAP_EXT_CONTEXT_MENU));
  if (!mHostContextMenu)
    mHostContextMenu = static_cast<const clap_host_context_menu*>(get(CLAP_EXT_CONTEXT_MENU_COMPAT));
}

// A null message is dropped; without a host log the text goes to stderr with a newline added.
void ClapPluginBase::log(clap_log_severity severity, const char* message) const noexcept {
  if (!message) return;
  if (mHostLog && mHostLog->log) {
    mHostLog->log(mHost, severity, message);
    return;
  }
  std::fprintf(stderr, "%s\n", message);
}

void ClapPluginBase::hostMisbehaving(const char* message) const noexcept {
  log(CLAP_LOG_HOST_MISBEHAVING, message);
}

// Returns false when the host offers no thread check, so false here does not mean another thread;
// isKnownNonMainThread is the stricter test.
bool ClapPluginBase::isMainThread() const noexcept {
  return mHostThreadCheck && mHostThreadCheck->is_main_thread && mHostThreadCheck->is_main_thread(mHost);
}

// True only when the host can answer and says this is not the main thread; without a thread check
// it returns false, so guards that use it let the call through.
bool ClapPluginBase::isKnownNonMainThread() const noexcept {
  return mHostThreadCheck && mHostThreadCheck->is_main_thread && !mHostThreadCheck->is_main_thread(mHost);
}

// Returns false without a thread check, as isMainThread does.
bool ClapPluginBase::isAudioThread() const noexcept {
  return mHostThreadCheck && mHostThreadCheck->is_audio_thread && mHostThreadCheck->is_audio_thread(mHost);
}

// On the main thread the work runs at once; otherwise it is queued and the host is asked to call
// on_main_thread, which drains the queue. A host without a thread check always gets the queued
// path.
void ClapPluginBase::runOnMainThread(std::function<void()> f) {
  if (isMainThread()) {
    f();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mMainThreadQueueMutex);
    mMainThreadQueue.push_back(std::move(f));
  }
  // The host is asked only after the lock is released; without request_callback the work waits
  // until the host calls on_main_thread on its own.
  if (mHost && mHost->request_callback) mHost->request_callback(mHost);
}

void ClapPluginBase::onMainThread() noexcept {
  // Take the queued work out under the lock, run it without: a callback may
  // queue more work.
  std::deque<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(mMainThreadQueueMutex);
    work.swap(mMainThreadQueue);
  }
  // Each job is guarded so that one throwing job does not skip the rest; jobs queued while these
  // run land in the emptied member queue and wait for the next callback.
  for (auto& f : work) guardedVoid([&] { f(); });
}

// --- clap_plugin trampolines ---

bool ClapPluginBase::clapInit(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  // A second init on an instance that is already initialised fails.
  if (!self || self->mInitialized.load()) return false;
  return guarded(false, [&] {
    // Host extensions are fetched before init(), so the subclass already has the host's log and
    // thread check while it initialises.
    self->lookUpHostExtensions();
    if (!self->init()) return false;
    // Set only when init() succeeds, so after a failed or throwing init another init call is still
    // accepted.
    self->mInitialized = true;
    return true;
  });
}

void ClapPluginBase::clapDestroy(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  if (!self) return;
  // Set before the shutdown below runs, so code running during teardown can tell the instance is
  // going away.
  self->mBeingDestroyed = true;
  guardedVoid([&] {
    // A host that destroys an active instance still gets an orderly shutdown.
    if (self->mProcessing.exchange(false)) self->stopProcessing();
    if (self->mActive.exchange(false)) self->deactivate();
  });
  // Deleting the instance also frees the clap_plugin table that the host was handed, so the host's
  // plugin pointer must not be used after destroy.
  delete self;
}

bool ClapPluginBase::clapActivate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames,
                                  uint32_t maxFrames) noexcept {
  auto* self = from(plugin);
  // Activation needs a successful init and is refused while the instance is already active.
  if (!self || !self->mInitialized.load() || self->mActive.load()) return false;
  // The negated comparison also rejects a NaN sample rate. A zero maximum block size fails, and so
  // does a minimum above the maximum: min 64 with max 32 is refused.
  if (!(sampleRate > 0.0) || maxFrames == 0 || minFrames > maxFrames) return false;
  return guarded(false, [&] {
    if (!self->activate(sampleRate, minFrames, maxFrames)) return false;
    // Set only on success, so a failed activate leaves the instance inactive and able to try
    // again.
    self->mActive = true;
    return true;
  });
}

void ClapPluginBase::clapDeactivate(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  if (!self || !self->mActive.load()) return;
  guardedVoid([&] {
    // Processing is stopped first when the host skipped stop_processing, so deactivate never runs
    // on an instance that is still processing.
    if (self->mProcessing.exchange(false)) self->stopProcessing();
    self->deactivate();
  });
  // Cleared even when deactivate throws, so the instance can be activated again.
  self->mActive = false;
}

bool ClapPluginBase::clapStartProcessing(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  if (!self || !self->mActive.load()) return false;
  // A repeated start while processing succeeds without calling startProcessing a second time.
  if (self->mProcessing.load()) return true;
  return guarded(false, [&] {
    if (!self->startProcessing()) return false;
    self->mProcessing = true;
    return true;
  });
}

void ClapPluginBase::clapStopProcessing(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  if (!self || !self->mProcessing.load()) return;
  guardedVoid([&] { self->stopProcessing(); });
  // Cleared even when stopProcessing throws, so the next start calls startProcessing again.
  self->mProcessing = false;
}

void ClapPluginBase::clapReset(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  // A reset is ignored while the instance is inactive.
  if (!self || !self->mActive.load()) return;
  guardedVoid([&] { self->reset(); });
}

clap_process_status ClapPluginBase::clapProcess(const clap_plugin* plugin, const clap_process* process) noexcept {
  auto* self = from(plugin);
  // Processing an inactive instance fails at once, before any start is attempted.
  if (!self || !self->mActive.load()) return CLAP_PROCESS_ERROR;
  // Hosts may skip start_processing; treat the first process call as the start.
  if (!self->mProcessing.load()) {
    // If the implicit start fails or throws, this block reports an error and the next process call
    // tries to start again.
    if (!guarded(false, [&] { return self->startProcessing(); })) return CLAP_PROCESS_ERROR;
    self->mProcessing = true;
  }
  return guarded<clap_process_status>(CLAP_PROCESS_ERROR, [&] { return self->process(process); });
}

const void* ClapPluginBase::clapGetExtension(const clap_plugin* plugin, const char* id) noexcept {
  auto* self = from(plugin);
  if (!self || !id) return nullptr;
  return guarded<const void*>(nullptr, [&]() -> const void* {
    // The ids are compared in order and the first match decides; a listed id that the subclass
    // does not implement returns nullptr here and never reaches furtherExtension.
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return self->implementsParams() ? &sParams : nullptr;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return self->implementsState() ? &sState : nullptr;
    // Contexts only matter to a plug-in that saves state at all.
    if (!std::strcmp(id, CLAP_EXT_STATE_CONTEXT)) return self->implementsState() ? &sStateContext : nullptr;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return self->implementsAudioPorts() ? &sAudioPorts : nullptr;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG))
      return self->implementsAudioPortsConfig() ? &sAudioPortsConfig : nullptr;
    if (!std::strcmp(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS) || !std::strcmp(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT))
      return self->implementsConfigurableAudioPorts() ? &sConfigurableAudioPorts : nullptr;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return self->implementsLatency() ? &sLatency : nullptr;
    if (!std::strcmp(id, CLAP_EXT_TAIL)) return self->implementsTail() ? &sTail : nullptr;
    if (!std::strcmp(id, CLAP_EXT_RENDER)) return self->implementsRender() ? &sRender : nullptr;
    if (!std::strcmp(id, CLAP_EXT_GUI)) return self->implementsGui() ? &sGui : nullptr;
    if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT))
      return self->implementsPresetLoad() ? &sPresetLoad : nullptr;
    if (!std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS) || !std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
      return self->implementsRemoteControls() ? &sRemoteControls : nullptr;
    if (!std::strcmp(id, CLAP_EXT_CONTEXT_MENU) || !std::strcmp(id, CLAP_EXT_CONTEXT_MENU_COMPAT))
      return self->implementsContextMenu() ? &sContextMenu : nullptr;
    if (!std::strcmp(id, CLAP_EXT_PARAM_INDICATION) || !std::strcmp(id, CLAP_EXT_PARAM_INDICATION_COMPAT))
      return self->implementsParamIndication() ? &sParamIndication : nullptr;
    // Any id not listed above is left to furtherExtension, which a subclass can use to offer
    // extensions of its own.
    return self->furtherExtension(id);
  });
}

void ClapPluginBase::clapOnMainThread(const clap_plugin* plugin) noexcept {
  auto* self = from(plugin);
  if (!self) return;
  // Drains the queue filled by runOnMainThread, whether or not the instance has been initialised
  // or activated.
  self->onMainThread();
}

// --- extension tables ---

#define TRELLIS_SELF_OR(failure) \
  auto* self = from(plugin);     \
  if (!self) return failure

// The entries are positional, so their order must follow the fields of clap_plugin_params; each
// one returns the neutral value when the instance cannot be resolved.
const clap_plugin_params ClapPluginBase::sParams = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      return guarded(0u, [&] { return self->paramsCount(); });
    },
    [](const clap_plugin* plugin, uint32_t index, clap_param_info* info) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->paramsInfo(index, info); });
    },
    [](const clap_plugin* plugin, clap_id id, double* value) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->paramsValue(id, value); });
    },
    [](const clap_plugin* plugin, clap_id id, double value, char* display, uint32_t size) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->paramsValueToText(id, value, display, size); });
    },
    [](const clap_plugin* plugin, clap_id id, const char* display, double* value) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->paramsTextToValue(id, display, value); });
    },
    [](const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) noexcept {
      // Called with no argument, the macro ends this void entry with a bare return.
      TRELLIS_SELF_OR();
      guardedVoid([&] { self->paramsFlush(in, out); });
    },
};

// Save and load report failure when the instance cannot be resolved or the subclass throws.
const clap_plugin_state ClapPluginBase::sState = {
    [](const clap_plugin* plugin, const clap_ostream* stream) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->stateSave(stream); });
    },
    [](const clap_plugin* plugin, const clap_istream* stream) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->stateLoad(stream); });
    },
};

// An exception in the count gives the host zero ports, and an exception in the info call gives
// false.
const clap_plugin_audio_ports ClapPluginBase::sAudioPorts = {
    [](const clap_plugin* plugin, bool isInput) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      return guarded(0u, [&] { return self->audioPortsCount(isInput); });
    },
    [](const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->audioPortsInfo(index, isInput, info); });
    },
};

const clap_plugin_audio_ports_config ClapPluginBase::sAudioPortsConfig = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      // Zero configurations are reported when the count throws.
      return guarded(0u, [&] { return self->audioPortsConfigCount(); });
    },
    [](const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->audioPortsGetConfig(index, config); });
    },
    [](const clap_plugin* plugin, clap_id configId) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      // The host may change the configuration only while the plug-in is inactive.
      if (self->isActive() || self->isKnownNonMainThread()) return false;
      return guarded(false, [&] { return self->audioPortsSetConfig(configId); });
    },
};

const clap_plugin_latency ClapPluginBase::sLatency = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      // An exception is reported to the host as zero latency.
      return guarded(0u, [&] { return self->latencyGet(); });
    },
};

const clap_plugin_tail ClapPluginBase::sTail = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      // An exception is reported to the host as a zero tail.
      return guarded(0u, [&] { return self->tailGet(); });
    },
};

const clap_plugin_render ClapPluginBase::sRender = {
    [](const clap_plugin* plugin) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      // An exception is reported as no hard realtime requirement.
      return guarded(false, [&] { return self->renderHasHardRealtimeRequirement(); });
    },
    [](const clap_plugin* plugin, clap_plugin_render_mode mode) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->renderSetMode(mode); });
    },
};

// The entries fill clap_plugin_gui by position, so adding or reordering one would bind the host's
// calls to the wrong methods.
const clap_plugin_gui ClapPluginBase::sGui = {
    [](const clap_plugin* plugin, const char* api, bool isFloating) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiIsApiSupported(api, isFloating); });
    },
    [](const clap_plugin* plugin, const char** api, bool* isFloating) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiGetPreferredApi(api, isFloating); });
    },
    [](const clap_plugin* plugin, const char* api, bool isFloating) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiCreate(api, isFloating); });
    },
    [](const clap_plugin* plugin) noexcept {
      TRELLIS_SELF_OR();
      // Destroying the editor has no result, so an exception there is discarded and the host is
      // not told.
      guardedVoid([&] { self->guiDestroy(); });
    },
    [](const clap_plugin* plugin, double scale) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiSetScale(scale); });
    },
    [](const clap_plugin* plugin, uint32_t* width, uint32_t* height) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiGetSize(width, height); });
    },
    [](const clap_plugin* plugin) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiCanResize(); });
    },
    [](const clap_plugin* plugin, clap_gui_resize_hints* hints) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiGetResizeHints(hints); });
    },
    [](const clap_plugin* plugin, uint32_t* width, uint32_t* height) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiAdjustSize(width, height); });
    },
    [](const clap_plugin* plugin, uint32_t width, uint32_t height) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiSetSize(width, height); });
    },
    [](const clap_plugin* plugin, const clap_window* window) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiSetParent(window); });
    },
    [](const clap_plugin* plugin, const clap_window* window) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiSetTransient(window); });
    },
    [](const clap_plugin* plugin, const char* title) noexcept {
      TRELLIS_SELF_OR();
      guardedVoid([&] { self->guiSuggestTitle(title); });
    },
    [](const clap_plugin* plugin) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiShow(); });
    },
    [](const clap_plugin* plugin) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->guiHide(); });
    },
};

const clap_plugin_preset_load ClapPluginBase::sPresetLoad = {
    [](const clap_plugin* plugin, uint32_t locationKind, const char* location, const char* loadKey) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      // Fails when the instance cannot be resolved or loading throws; otherwise the subclass's
      // result is passed on.
      return guarded(false, [&] { return self->presetLoadFromLocation(locationKind, location, loadKey); });
    },
};

// Only returned by clapGetExtension when implementsState is true, so these calls never reach a
// plug-in that saves no state.
const clap_plugin_state_context ClapPluginBase::sStateContext = {
    [](const clap_plugin* plugin, const clap_ostream* stream, uint32_t contextType) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->stateContextSave(stream, contextType); });
    },
    [](const clap_plugin* plugin, const clap_istream* stream, uint32_t contextType) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->stateContextLoad(stream, contextType); });
    },
};

// Both calls belong to the main thread of an inactive plug-in: the port layout
// must not change under a running process call. A host without a thread check
// cannot be asked, so only its active flag is checked.
const clap_plugin_configurable_audio_ports ClapPluginBase::sConfigurableAudioPorts = {
    [](const clap_plugin* plugin, const clap_audio_port_configuration_request* requests,
       uint32_t count) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      // A query on an active instance is refused outright, so the host gets false instead of a
      // real answer.
      if (self->isActive() || self->isKnownNonMainThread()) return false;
      return guarded(false, [&] { return self->configurableAudioPortsCanApply(requests, count); });
    },
    [](const clap_plugin* plugin, const clap_audio_port_configuration_request* requests,
       uint32_t count) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      if (self->isActive() || self->isKnownNonMainThread()) return false;
      // Apply repeats the same check as can_apply, because the host may change the state between
      // the two calls.
      return guarded(false, [&] { return self->configurableAudioPortsApply(requests, count); });
    },
};

const clap_plugin_remote_controls ClapPluginBase::sRemoteControls = {
    [](const clap_plugin* plugin) noexcept -> uint32_t {
      TRELLIS_SELF_OR(0u);
      // Zero pages are reported when the count throws.
      return guarded(0u, [&] { return self->remoteControlsCount(); });
    },
    [](const clap_plugin* plugin, uint32_t pageIndex, clap_remote_controls_page* page) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->remoteControlsGet(pageIndex, page); });
    },
};

const clap_plugin_context_menu ClapPluginBase::sContextMenu = {
    [](const clap_plugin* plugin, const clap_context_menu_target* target,
       const clap_context_menu_builder* builder) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      // A failed lookup or an exception leaves the menu without the plug-in's entries and returns
      // false.
      return guarded(false, [&] { return self->contextMenuPopulate(target, builder); });
    },
    [](const clap_plugin* plugin, const clap_context_menu_target* target, clap_id actionId) noexcept -> bool {
      TRELLIS_SELF_OR(false);
      return guarded(false, [&] { return self->contextMenuPerform(target, actionId); });
    },
};

// Both entries return nothing, so a failed lookup or an exception leaves the shown indication as
// it was.
const clap_plugin_param_indication ClapPluginBase::sParamIndication = {
    [](const clap_plugin* plugin, clap_id paramId, bool hasMapping, const clap_color* color, const char* label,
       const char* description) noexcept {
      TRELLIS_SELF_OR();
      guardedVoid([&] { self->paramIndicationSetMapping(paramId, hasMapping, color, label, description); });
    },
    [](const clap_plugin* plugin, clap_id paramId, uint32_t automationState, const clap_color* color) noexcept {
      TRELLIS_SELF_OR();
      guardedVoid([&] { self->paramIndicationSetAutomation(paramId, automationState, color); });
    },
};

#undef TRELLIS_SELF_OR

}  // namespace trellis
