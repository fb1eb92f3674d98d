// The project's own CLAP host object for tests and the offline renderer. Every host
// extension is present by default with a full table; a test may remove an extension or
// null single entries of its table (before the plug-in is created: plug-ins cache them).
// Every call the plug-in makes is recorded in a CallLog.
#pragma once

#include "host/CallLog.h"
#include "trellis/clap/abi/clap.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clapHost {

struct LogMessage {
  clap_log_severity severity;
  std::string text;
};

// What "clap.track-info/1" answers.
struct TrackInfoAnswer {
  bool succeeds = true;
  uint64_t flags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL;
  std::string name = "Track 1";
  clap_color_t color = {255, 0, 0, 0};
  int32_t audioChannelCount = 2;
  std::string audioPortType = CLAP_PORT_STEREO;  // empty: a null port type
};

class Host {
public:
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const clap_host_t* clap() const { return &host_; }

  // Identity; the strings are copied.
  void setIdentity(std::string name, std::string vendor, std::string url, std::string version);

  // Presence of an extension by id (e.g. CLAP_EXT_LOG). Unknown ids are always absent.
  void setExtensionPresent(const std::string& extensionId, bool present);
  bool isExtensionPresent(const std::string& extensionId) const;
  // Ids the plug-in asked for through get_extension, in order.
  std::vector<std::string> extensionRequests() const;

  // The tables handed to the plug-in; null an entry to model a partial host.
  clap_host_log_t logTable;
  clap_host_thread_check_t threadCheckTable;
  clap_host_params_t paramsTable;
  clap_host_latency_t latencyTable;
  clap_host_tail_t tailTable;
  clap_host_gui_t guiTable;
  clap_host_preset_load_t presetLoadTable;
  clap_host_track_info_t trackInfoTable;
  clap_host_audio_ports_t audioPortsTable;
  clap_host_audio_ports_config_t audioPortsConfigTable;
  clap_host_note_ports_t notePortsTable;
  clap_host_state_t stateTable;
  clap_host_remote_controls_t remoteControlsTable;
  clap_host_mini_curve_display_t miniCurveDisplayTable;
  clap_host_context_menu_t contextMenuTable;

  // Answers of the host functions that return something.
  TrackInfoAnswer trackInfo;
  std::atomic<bool> acceptResize{true};
  std::atomic<bool> acceptShowHide{true};
  uint32_t supportedAudioPortsRescanFlags = 0xffffffffu;
  uint32_t supportedNoteDialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
  // What context-menu's can_popup and popup answer; popup records
  // "context-menu.popup <kind> <id> <screen> <x> <y>".
  std::atomic<bool> canPopupMenu{true};
  std::atomic<bool> popupMenuSucceeds{true};
  // What mini-curve-display's get_hints answers, by curve kind; a kind not listed has no hints.
  std::map<uint32_t, clap_mini_curve_display_curve_hints_t> curveHints;

  // Threads: the main thread is the one that constructed the host unless set otherwise;
  // there is no audio thread until one is marked (see AudioThreadScope).
  void setMainThread(std::thread::id id) { mainThread_.store(id); }
  void setAudioThread(std::thread::id id) { audioThread_.store(id); }
  void clearAudioThread() { audioThread_.store(std::thread::id()); }
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }
  bool isAudioThread() const { return std::this_thread::get_id() == audioThread_.load(); }

  // request_callback sets a flag; the caller runs on_main_thread (PluginInstance::pump).
  bool takeCallbackRequest() { return callbackRequested_.exchange(false); }
  bool callbackRequested() const { return callbackRequested_.load(); }

  CallLog& calls() { return calls_; }
  const CallLog& calls() const { return calls_; }
  std::vector<LogMessage> logMessages() const;

  static Host& from(const clap_host_t* host) { return *static_cast<Host*>(host->host_data); }

private:
  void installTables();
  const void* extension(const char* id);

  clap_host_t host_{};
  std::string name_ = "clapHost", vendor_ = "Quillmere Audio", url_ = "", version_ = "1.0.0";

  struct ExtensionSlot {
    const void* table;
    bool present;
  };
  std::map<std::string, ExtensionSlot, std::less<>> extensions_;
  mutable std::mutex requestsMutex_;
  std::vector<std::string> extensionRequests_;

  std::atomic<std::thread::id> mainThread_;
  std::atomic<std::thread::id> audioThread_;
  std::atomic<bool> callbackRequested_{false};

  CallLog calls_;
  mutable std::mutex logMutex_;
  std::vector<LogMessage> logMessages_;
};

// Marks the current thread as the host's audio thread for its lifetime.
class AudioThreadScope {
public:
  explicit AudioThreadScope(Host& host) : host_(host) { host_.setAudioThread(std::this_thread::get_id()); }
  ~AudioThreadScope() { host_.clearAudioThread(); }
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
  Host& host_;
};

// "debug", "info", "warning", "error", "fatal", "host-misbehaving", "plugin-misbehaving".
const char* severityName(clap_log_severity severity);

}  // namespace clapHost
