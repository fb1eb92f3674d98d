// The test host's clap_host object and its extension tables; every entry records its call.
#include "host/Host.h"

#include <string_view>

namespace clapHost {

namespace {

// Null C strings appear as "(null)" in the log lines instead of reaching std::string.
std::string text(const char* s) { return s ? std::string(s) : std::string("(null)"); }

}  // namespace

// Lowercase names used in "log:" lines; a value outside the list gives "unknown".
const char* severityName(clap_log_severity severity) {
  switch (severity) {
    case CLAP_LOG_DEBUG: return "debug";
    case CLAP_LOG_INFO: return "info";
    case CLAP_LOG_WARNING: return "warning";
    case CLAP_LOG_ERROR: return "error";
    case CLAP_LOG_FATAL: return "fatal";
    case CLAP_LOG_HOST_MISBEHAVING: return "host-misbehaving";
    case CLAP_LOG_PLUGIN_MISBEHAVING: return "plugin-misbehaving";
    default: return "unknown";
  }
}

// The constructing thread counts as the main thread; audioThread_ starts as a default id, which
// equals the id of no running thread.
Host::Host() : mainThread_(std::this_thread::get_id()), audioThread_(std::thread::id()) {
  host_.clap_version = CLAP_VERSION;
  // host_data holds this object's address, so moving the Host would leave the clap_host pointing
  // at the old place.
  host_.host_data = this;
  host_.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
    return from(h).extension(id);
  };
  host_.request_restart = [](const clap_host_t* h) { from(h).calls_.record("request_restart"); };
  host_.request_process = [](const clap_host_t* h) { from(h).calls_.record("request_process"); };
  host_.request_callback = [](const clap_host_t* h) {
    Host& self = from(h);
    self.calls_.record("request_callback");
    // Besides the log line, the flag is stored so a test can see the request from any thread.
    self.callbackRequested_.store(true);
  };
  // The arguments are copies of the current fields, so the values stay and the four host_ string
  // pointers get set.
  setIdentity(name_, vendor_, url_, version_);
  installTables();
}

void Host::setIdentity(std::string name, std::string vendor, std::string url, std::string version) {
  name_ = std::move(name);
  vendor_ = std::move(vendor);
  url_ = std::move(url);
  version_ = std::move(version);
  // Each call repoints the table at the new strings, since the old buffers may be gone after the
  // moves.
  host_.name = name_.c_str();
  host_.vendor = vendor_.c_str();
  host_.url = url_.c_str();
  host_.version = version_.c_str();
}

void Host::installTables() {
  // Each entry turns the clap_host back into the Host and records the call.
  logTable.log = [](const clap_host_t* h, clap_log_severity severity, const char* msg) {
    Host& self = from(h);
    // Each log call goes into the call log and, under its own mutex, into logMessages_ with its
    // severity.
    self.calls_.record(std::string("log: ") + severityName(severity) + " " + text(msg));
    std::lock_guard lock(self.logMutex_);
    self.logMessages_.push_back({severity, text(msg)});
  };

  // Answers come from the Host's own thread checks and are not recorded in the call log.
  threadCheckTable.is_main_thread = [](const clap_host_t* h) { return from(h).isMainThread(); };
  threadCheckTable.is_audio_thread = [](const clap_host_t* h) { return from(h).isAudioThread(); };

  paramsTable.rescan = [](const clap_host_t* h, clap_param_rescan_flags flags) {
    // flags appear as a decimal number, e.g. "params.rescan 1".
    from(h).calls_.record("params.rescan " + std::to_string(flags));
  };
  paramsTable.clear = [](const clap_host_t* h, clap_id id, clap_param_clear_flags flags) {
    from(h).calls_.record("params.clear " + std::to_string(id) + " " + std::to_string(flags));
  };
  paramsTable.request_flush = [](const clap_host_t* h) { from(h).calls_.record("params.request_flush"); };

  latencyTable.changed = [](const clap_host_t* h) { from(h).calls_.record("latency.changed"); };
  tailTable.changed = [](const clap_host_t* h) { from(h).calls_.record("tail.changed"); };
  stateTable.mark_dirty = [](const clap_host_t* h) { from(h).calls_.record("state.mark_dirty"); };

  guiTable.resize_hints_changed = [](const clap_host_t* h) {
    from(h).calls_.record("gui.resize_hints_changed");
  };
  guiTable.request_resize = [](const clap_host_t* h, uint32_t width, uint32_t height) {
    Host& self = from(h);
    self.calls_.record("gui.request_resize " + std::to_string(width) + " " + std::to_string(height));
    // The call is recorded whatever the answer; the result is whatever the test set in
    // acceptResize.
    return self.acceptResize.load();
  };
  guiTable.request_show = [](const clap_host_t* h) {
    from(h).calls_.record("gui.request_show");
    return from(h).acceptShowHide.load();
  };
  guiTable.request_hide = [](const clap_host_t* h) {
    from(h).calls_.record("gui.request_hide");
    return from(h).acceptShowHide.load();
  };
  guiTable.closed = [](const clap_host_t* h, bool wasDestroyed) {
    from(h).calls_.record(std::string("gui.closed ") + (wasDestroyed ? "1" : "0"));
  };

  presetLoadTable.on_error = [](const clap_host_t* h, uint32_t kind, const char* location,
                                const char* loadKey, int32_t osError, const char* msg) {
    from(h).calls_.record("preset-load.on_error " + std::to_string(kind) + " " + text(location) + " " +
                          text(loadKey) + " " + std::to_string(osError) + " " + text(msg));
  };
  presetLoadTable.loaded = [](const clap_host_t* h, uint32_t kind, const char* location,
                              const char* loadKey) {
    from(h).calls_.record("preset-load.loaded " + std::to_string(kind) + " " + text(location) + " " +
                          text(loadKey));
  };

  trackInfoTable.get = [](const clap_host_t* h, clap_track_info_t* info) {
    Host& self = from(h);
    self.calls_.record("track-info.get");
    const TrackInfoAnswer& answer = self.trackInfo;
    // The call is recorded even when it fails: with succeeds off or a null info nothing is
    // written.
    if (!answer.succeeds || !info)
      return false;
    *info = clap_track_info_t{};
    info->flags = answer.flags;
    // Copies at most CLAP_NAME_SIZE - 1 characters; the struct was zeroed, so the name ends with a
    // NUL even when cut short.
    answer.name.copy(info->name, CLAP_NAME_SIZE - 1);
    info->color = answer.color;
    info->audio_channel_count = answer.audioChannelCount;
    // An empty type gives null; otherwise the pointer refers to trackInfo's string and holds only
    // while that string is unchanged.
    info->audio_port_type = answer.audioPortType.empty() ? nullptr : answer.audioPortType.c_str();
    return true;
  };

  audioPortsTable.is_rescan_flag_supported = [](const clap_host_t* h, uint32_t flag) {
    Host& self = from(h);
    self.calls_.record("audio-ports.is_rescan_flag_supported " + std::to_string(flag));
    // Supported only when every bit of flag is in the mask; a flag of 0 is always supported.
    return (self.supportedAudioPortsRescanFlags & flag) == flag;
  };
  audioPortsTable.rescan = [](const clap_host_t* h, uint32_t flags) {
    from(h).calls_.record("audio-ports.rescan " + std::to_string(flags));
  };
  audioPortsConfigTable.rescan = [](const clap_host_t* h) {
    from(h).calls_.record("audio-ports-config.rescan");
  };

  notePortsTable.supported_dialects = [](const clap_host_t* h) {
    from(h).calls_.record("note-ports.supported_dialects");
    // Returns the dialect mask the test set, after recording the call.
    return from(h).supportedNoteDialects;
  };
  notePortsTable.rescan = [](const clap_host_t* h, uint32_t flags) {
    from(h).calls_.record("note-ports.rescan " + std::to_string(flags));
  };

  remoteControlsTable.changed = [](const clap_host_t* h) { from(h).calls_.record("remote-controls.changed"); };
  remoteControlsTable.suggest_page = [](const clap_host_t* h, clap_id pageId) {
    from(h).calls_.record("remote-controls.suggest_page " + std::to_string(pageId));
  };

  miniCurveDisplayTable.get_hints = [](const clap_host_t* h, uint32_t kind,
                                       clap_mini_curve_display_curve_hints_t* hints) {
    Host& self = from(h);
    self.calls_.record("mini-curve-display.get_hints " + std::to_string(kind));
    const auto it = self.curveHints.find(kind);
    // Unknown kinds and a null hints pointer give false; the call is recorded either way.
    if (it == self.curveHints.end() || !hints)
      return false;
    *hints = it->second;
    return true;
  };
  miniCurveDisplayTable.set_dynamic = [](const clap_host_t* h, bool dynamic) {
    from(h).calls_.record(std::string("mini-curve-display.set_dynamic ") + (dynamic ? "1" : "0"));
  };
  miniCurveDisplayTable.changed = [](const clap_host_t* h, uint32_t flags) {
    from(h).calls_.record("mini-curve-display.changed " + std::to_string(flags));
  };

  contextMenuTable.populate = [](const clap_host_t* h, const clap_context_menu_target_t* target,
                                 const clap_context_menu_builder_t*) {
    // A null target is logged as kind 99.
    from(h).calls_.record("context-menu.populate " + std::to_string(target ? target->kind : 99u));
    // Adds nothing to the builder yet reports success.
    return true;
  };
  contextMenuTable.perform = [](const clap_host_t* h, const clap_context_menu_target_t*, clap_id action) {
    from(h).calls_.record("context-menu.perform " + std::to_string(action));
    // No action is ever handled, so perform always reports false.
    return false;
  };
  contextMenuTable.can_popup = [](const clap_host_t* h) {
    from(h).calls_.record("context-menu.can_popup");
    return from(h).canPopupMenu.load();
  };
  contextMenuTable.popup = [](const clap_host_t* h, const clap_context_menu_target_t* target, int32_t screen,
                              int32_t x, int32_t y) {
    Host& self = from(h);
    // A null target is logged as kind 99 and id CLAP_INVALID_ID; the screen and position follow.
    self.calls_.record("context-menu.popup " + std::to_string(target ? target->kind : 99u) + " " +
                       std::to_string(target ? target->id : CLAP_INVALID_ID) + " " + std::to_string(screen) + " " +
                       std::to_string(x) + " " + std::to_string(y));
    return self.popupMenuSucceeds.load();
  };

  // Compat ids share the tables of their main ids, and every entry starts present;
  // setExtensionPresent can hide one.
  extensions_ = {
      {CLAP_EXT_LOG, {&logTable, true}},
      {CLAP_EXT_THREAD_CHECK, {&threadCheckTable, true}},
      {CLAP_EXT_PARAMS, {&paramsTable, true}},
      {CLAP_EXT_LATENCY, {&latencyTable, true}},
      {CLAP_EXT_TAIL, {&tailTable, true}},
      {CLAP_EXT_GUI, {&guiTable, true}},
      {CLAP_EXT_PRESET_LOAD, {&presetLoadTable, true}},
      {CLAP_EXT_PRESET_LOAD_COMPAT, {&presetLoadTable, true}},
      {CLAP_EXT_TRACK_INFO, {&trackInfoTable, true}},
      {CLAP_EXT_TRACK_INFO_COMPAT, {&trackInfoTable, true}},
      {CLAP_EXT_AUDIO_PORTS, {&audioPortsTable, true}},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, {&audioPortsConfigTable, true}},
      {CLAP_EXT_NOTE_PORTS, {&notePortsTable, true}},
      {CLAP_EXT_STATE, {&stateTable, true}},
      {CLAP_EXT_REMOTE_CONTROLS, {&remoteControlsTable, true}},
      {CLAP_EXT_REMOTE_CONTROLS_COMPAT, {&remoteControlsTable, true}},
      {CLAP_EXT_MINI_CURVE_DISPLAY, {&miniCurveDisplayTable, true}},
      {CLAP_EXT_CONTEXT_MENU, {&contextMenuTable, true}},
      {CLAP_EXT_CONTEXT_MENU_COMPAT, {&contextMenuTable, true}},
  };
}

// A null id is neither recorded nor looked up.
const void* Host::extension(const char* id) {
  if (!id)
    return nullptr;
  {
    std::lock_guard lock(requestsMutex_);
    // Every requested id is recorded, even unknown or hidden ones, before the lookup.
    extensionRequests_.emplace_back(id);
  }
  auto it = extensions_.find(std::string_view(id));
  // A known but hidden id answers null just like an unknown one.
  return it != extensions_.end() && it->second.present ? it->second.table : nullptr;
}

void Host::setExtensionPresent(const std::string& extensionId, bool present) {
  // Only ids already in the table can be toggled; others are ignored.
  auto it = extensions_.find(extensionId);
  if (it != extensions_.end())
    it->second.present = present;
}

bool Host::isExtensionPresent(const std::string& extensionId) const {
  auto it = extensions_.find(extensionId);
  return it != extensions_.end() && it->second.present;
}

std::vector<std::string> Host::extensionRequests() const {
  std::lock_guard lock(requestsMutex_);
  // A copy under the lock, since plug-in threads may still be requesting extensions.
  return extensionRequests_;
}

std::vector<LogMessage> Host::logMessages() const {
  // Returns a copy taken under logMutex_, as log calls may come from any thread.
  std::lock_guard lock(logMutex_);
  return logMessages_;
}

}  // namespace clapHost
