// The plug-in object the host drives through CLAP: joins the API base
// (parameters, presets, editor plumbing), the processor frame (channels and
// buffers) and the generic CLAP class, and implements the lifecycle, the
// process loop and the extensions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "trellis/Config.h"
#include "trellis/IApiBase.h"
#include "trellis/IProcessor.h"
#include "trellis/ISpscQueue.h"
#include "trellis/StripPicture.h"
#include "trellis/clap/ClapPluginBase.h"
#include "trellis/clap/FilePresetFormat.h"
#include "trellis/clap/InstanceInfo.h"
#include "trellis/clap/RemoteControlPage.h"

namespace trellis {

class IClapPlugin : public IApiBase, public IProcessor, public ClapPluginBase {
 public:
  IClapPlugin(const InstanceInfo& info, const Config& config);
  ~IClapPlugin() override;

  // Framework operations used by the instance.
  void SetLatency(int samples) override;  // any thread
  void SetTailSize(int samples) override;  // main thread
  void SendMidiMsg(const IMidiMsg& msg);   // audio thread
  void SendSysEx(const ISysEx& msg);       // audio thread
  bool IsPresetScan() const noexcept { return mPresetScan; }

  // API base: host-facing parameter notifications (display timer thread).
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  // API base: the editor asks the host for a new window size in pixels
  // (display timer thread during a corner drag, or main thread).
  bool EditorResize(int widthPx, int heightPx) override;
  // Asks the host for a new window size in pixels for a change that stands
  // only if the host grants it (main thread): false, and the size recorded
  // as it was, when the host refuses. An LV2 host is asked later and counts
  // as granting.
  bool RequestEditorSizeOrKeep(int widthPx, int heightPx);

  // Queue consumers shared by process and paramsFlush.
  void ProcessInputEvents(const clap_input_events* events) noexcept;
  void ApplyInputEvent(const clap_event_header* header) noexcept;
  void ProcessOutputParams(const clap_output_events* events) noexcept;
  void ProcessOutputEvents(const clap_output_events* events, int nFrames) noexcept;

  // The value the sound follows: the base value plus the host's modulation,
  // clamped to the range (any thread; a relaxed read).
  double ModulatedValue(int paramIdx) const noexcept;

  // The plug-in's gain change in dB at the last sample it processed, for the
  // host's own meter (audio thread, lock-free).
  void PublishGainAdjustment(double db) noexcept { mGainAdjustmentDb.store(db, std::memory_order_relaxed); }
  // Something the mini curves show changed (any thread, lock-free): the idle
  // timer tells an observing host through NotifyMiniCurveChanges.
  void MiniCurvesChanged() noexcept { mMiniCurvesChanged.store(true, std::memory_order_relaxed); }
  // Idle timer thread.
  void NotifyMiniCurveChanges();

  int CurrentConfigIndex() const noexcept { return mConfigIdx; }
  // Channels of the host's first input port in the current block (at most
  // the widest main bus): what is main signal and what is sidechain.
  int MainInputChannels() const noexcept { return mMainInputChannels; }
  // Main thread, in the constructor: the pages offered through clap.remote-controls.
  void AddRemoteControlPage(const RemoteControlPage& page) { mRemoteControlPages.push_back(page); }

  // Presets in files (preset discovery's file location, preset-load by path):
  // none unless the plug-in describes its format. Any thread.
  virtual const FilePresetFormat* GetFilePresetFormat() const { return nullptr; }
  // Main thread, after a preset file was loaded through clap.preset-load.
  virtual void OnFilePresetLoaded(const char* /*path*/, const char* /*name*/) {}
  // Main thread, after the host loaded a saved state (a project reopened, an
  // undo, a duplicate, a host's preset), once the parameters hold it.
  virtual void OnHostStateLoaded() {}
  // Main thread: tells the host's log.
  void OnCompareSectionRefused(const char* reason) override;

  // Audio thread, after a block: the latency the output has now (a host that
  // reads it per block, as LV2's latency port, needs no restart to learn it),
  // and the levels the editor's meters show, meter by meter, channel by
  // channel; returns how many it wrote (at most `capacity`).
  virtual int LatencyInEffect() const noexcept { return GetLatency(); }
  virtual int MeterLevels(float* /*levels*/, int /*capacity*/) const noexcept { return 0; }

  // The strip picture, on the thread a host draws its strips on (never the
  // audio thread, which may run meanwhile): `width` pixels wide and at most
  // `maxHeight` high, valid until the next call; null when the plug-in draws
  // none at that size. After the first call at a size it neither allocates
  // nor locks.
  virtual const StripPicture* RenderStripPicture(uint32_t /*width*/, uint32_t /*maxHeight*/) noexcept {
    return nullptr;
  }
  // Audio thread, after a block, asked every `frames` frames (a few dozen
  // times a second): whether the strip picture has changed since the last
  // time it was asked, so a host should draw it again.
  virtual bool StripPictureChanged(uint32_t /*frames*/) noexcept { return false; }

 protected:
  // clap_plugin
  bool init() noexcept override;                                                          // main
  bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept override;  // main
  void deactivate() noexcept override;                                                     // main
  bool startProcessing() noexcept override { return true; }                                // audio
  void stopProcessing() noexcept override;                                                 // audio
  void reset() noexcept override;                                                          // audio
  clap_process_status process(const clap_process* process) noexcept override;              // audio

  bool implementsParams() const noexcept override { return true; }
  bool implementsState() const noexcept override { return true; }
  bool implementsAudioPorts() const noexcept override;
  bool implementsAudioPortsConfig() const noexcept override { return NIOConfigs() > 0; }
  bool implementsLatency() const noexcept override { return true; }
  bool implementsTail() const noexcept override { return true; }
  bool implementsRender() const noexcept override { return true; }
  bool implementsPresetLoad() const noexcept override { return NPresets() > 0; }
  bool implementsGui() const noexcept override { return HasUI(); }
  bool implementsRemoteControls() const noexcept override { return !mRemoteControlPages.empty(); }
  bool implementsConfigurableAudioPorts() const noexcept override { return NIOConfigs() > 0; }
  virtual bool ReportsGainAdjustment() const noexcept { return false; }

  // Mini curves the plug-in offers (main thread). RenderMiniCurve sets the
  // curve's kind and fills its values over the host's ranges (MiniCurveHints).
  virtual uint32_t MiniCurveCount() const noexcept { return 0; }
  virtual bool RenderMiniCurve(uint32_t, clap_mini_curve_display_curve_data&) noexcept { return false; }
  virtual bool MiniCurveAxisNames(uint32_t, const char**, const char**) const noexcept { return false; }
  // Curves that change by themselves (a history): the host renders them regularly.
  virtual bool MiniCurvesAreDynamic() const noexcept { return false; }
  // The host's ranges for a kind of curve; false when it has none.
  bool MiniCurveHints(uint32_t curveKind, clap_mini_curve_display_curve_hints& hints) noexcept;
  bool implementsContextMenu() const noexcept override { return HasUI(); }
  bool implementsParamIndication() const noexcept override { return HasUI(); }

  // clap.context-menu/1 and clap.param-indication/4 (ClapContextMenu.cpp,
  // ClapParamIndication.cpp)
  bool contextMenuPopulate(const clap_context_menu_target* target,
                           const clap_context_menu_builder* builder) noexcept override;
  bool contextMenuPerform(const clap_context_menu_target* target, clap_id actionId) noexcept override;
  void paramIndicationSetMapping(clap_id paramId, bool hasMapping, const clap_color* color, const char* label,
                                 const char* description) noexcept override;
  void paramIndicationSetAutomation(clap_id paramId, uint32_t automationState,
                                    const clap_color* color) noexcept override;
  // The right-click on a parameter's control: the host's menu, when it pops one up.
  bool RequestHostParamMenu(int paramIdx, int xPx, int yPx) override;
  std::vector<std::string> AboutLines() const override;

  // clap.params
  uint32_t paramsCount() const noexcept override;
  bool paramsInfo(uint32_t paramIndex, clap_param_info* info) const noexcept override;
  bool paramsValue(clap_id paramId, double* value) noexcept override;
  bool paramsValueToText(clap_id paramId, double value, char* display, uint32_t size) noexcept override;
  bool paramsTextToValue(clap_id paramId, const char* display, double* value) noexcept override;
  void paramsFlush(const clap_input_events* in, const clap_output_events* out) noexcept override;

  // clap.state
  bool stateSave(const clap_ostream* stream) noexcept override;
  bool stateLoad(const clap_istream* stream) noexcept override;
  bool stateContextSave(const clap_ostream* stream, uint32_t contextType) noexcept override;
  bool stateContextLoad(const clap_istream* stream, uint32_t contextType) noexcept override;

  // clap.audio-ports, clap.audio-ports-config
  uint32_t audioPortsCount(bool isInput) const noexcept override;
  bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const noexcept override;
  uint32_t audioPortsConfigCount() noexcept override;
  bool audioPortsGetConfig(uint32_t index, clap_audio_ports_config* config) noexcept override;
  bool audioPortsSetConfig(clap_id configId) noexcept override;
  bool configurableAudioPortsCanApply(const clap_audio_port_configuration_request* requests,
                                      uint32_t count) noexcept override;
  bool configurableAudioPortsApply(const clap_audio_port_configuration_request* requests,
                                   uint32_t count) noexcept override;

  // clap.latency, clap.tail, clap.render
  uint32_t latencyGet() const noexcept override;
  uint32_t tailGet() const noexcept override;
  bool renderHasHardRealtimeRequirement() noexcept override { return false; }
  bool renderSetMode(clap_plugin_render_mode mode) noexcept override;

  // clap.gui: main thread
  bool guiIsApiSupported(const char* api, bool isFloating) noexcept override;
  bool guiGetPreferredApi(const char** api, bool* isFloating) noexcept override;
  bool guiCreate(const char* api, bool isFloating) noexcept override;
  void guiDestroy() noexcept override;
  bool guiSetScale(double scale) noexcept override;
  bool guiGetSize(uint32_t* width, uint32_t* height) noexcept override;
  bool guiCanResize() noexcept override;
  bool guiGetResizeHints(clap_gui_resize_hints* hints) noexcept override;
  bool guiAdjustSize(uint32_t* width, uint32_t* height) noexcept override;
  bool guiSetSize(uint32_t width, uint32_t height) noexcept override;
  bool guiSetParent(const clap_window* window) noexcept override;
  bool guiSetTransient(const clap_window* window) noexcept override;
  void guiSuggestTitle(const char* title) noexcept override;
  bool guiShow() noexcept override;
  bool guiHide() noexcept override;

  // clap.preset-load/2
  bool presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey) noexcept override;

  // clap.remote-controls/2
  uint32_t remoteControlsCount() noexcept override;
  bool remoteControlsGet(uint32_t pageIndex, clap_remote_controls_page* page) noexcept override;

  const void* furtherExtension(const char* id) noexcept override;

  // clap.gain-adjustment-metering/0 (draft): audio thread
  double gainAdjustmentGet() const noexcept;

  // clap.mini-curve-display/3 (draft): main thread
  uint32_t miniCurveCount() noexcept { return MiniCurveCount(); }
  uint32_t miniCurveRender(clap_mini_curve_display_curve_data* curves, uint32_t size) noexcept;
  void miniCurveSetObserved(bool observed) noexcept;
  bool miniCurveAxisNames(uint32_t index, char* xName, char* yName, uint32_t capacity) noexcept;

  // clap.audio-ports-activation/2: main thread, not while processing
  bool implementsAudioPortsActivation() const noexcept;
  bool audioPortsSetActive(bool isInput, uint32_t portIndex, bool isActive, uint32_t sampleSize) noexcept;

 private:
  struct HostParamChange {
    enum Kind : int32_t { kBeginGesture = 0, kValue = 1, kEndGesture = 2 };
    int32_t kind = kValue;
    int32_t idx = 0;
    double value = 0.0;
  };
  static constexpr int kHostParamQueueSize = 512;
  // Larger host blocks are split; this bounds what activate allocates.
  static constexpr uint32_t kMaxBlockSize = 1u << 16;

  // The input port that carries the sidechain, when a configuration has one.
  static constexpr uint32_t kSidechainPort = 1;
  static const clap_plugin_audio_ports_activation sAudioPortsActivation;
  static const clap_plugin_gain_adjustment_metering sGainAdjustmentMetering;
  static const clap_plugin_mini_curve_display sMiniCurveDisplay;
  const clap_host_mini_curve_display* HostMiniCurveDisplay() noexcept;
  static IClapPlugin* From(const clap_plugin* plugin) noexcept;

  bool IsValidParamId(clap_id id) const noexcept { return id < static_cast<clap_id>(NParams()); }
  bool IsContinuous(int paramIdx) const noexcept;
  bool IsModulatable(int paramIdx) const noexcept;
  // Audio thread (events) or main thread (flush while inactive).
  void SetModulation(int paramIdx, double amount) noexcept;
  // Ends every modulation and re-applies the base values of the parameters
  // that had one.
  void ClearModulation() noexcept;
  void FlushParamsIfNeeded();
  // clap.state and clap.state-context (ClapState.cpp): the whole state, or
  // one setting (the live compare slot) for a preset.
  bool SaveStateTo(const clap_ostream* stream, bool oneSetting);
  bool LoadStateFrom(const clap_istream* stream, bool oneSetting);
  void RequestParamsRescan();
  void SetDefaultConfig();
  bool ConfigMatches(int configIdx, int nChannels) const;
  // The configuration that a host's port requests describe, or -1 when none does.
  int ConfigForRequests(const clap_audio_port_configuration_request* requests, uint32_t count) const;
  void ReadTransport(const clap_event_transport* transport) noexcept;
  // Events that end a piece of the block: those that change the sound from their sample on.
  static bool SplitsBlock(const clap_event_header* header) noexcept;
  // Frames [begin, end) of the host block, in pieces of at most the block size.
  void ProcessFrames(const clap_process* process, uint32_t begin, uint32_t end, bool use64) noexcept;
  void ProcessChunk(const clap_process* process, uint32_t offset, uint32_t nFrames, bool use64) noexcept;

  // Editor window (clap.gui). Stores the parent and opens the editor in it.
  bool GUIWindowAttach(void* parentHandle);
  bool OpenGUIWindow();
  bool AskHostForEditorSize(int widthPx, int heightPx, bool keepWhenRefused);

  bool mPresetScan = false;
  // clap.gui state. Written on the main thread; the resizing flag also by the
  // editor's own resize request, which holds mGuiSizeLock like guiSetSize.
  void* mParentWindow = nullptr;
  bool mWindowOpen = false;
  bool mHostSizePending = false;
  bool mPluginResizing = false;
  int mPendingHostWidth = 0;
  int mPendingHostHeight = 0;
  // The editor's layout size in points, before any scale.
  int mEditorWidthPt = 0;
  int mEditorHeightPt = 0;
  std::recursive_mutex mGuiSizeLock;
  ISpscQueue<HostParamChange, kHostParamQueueSize> mParamsToHost;
  std::vector<IMidiMsg> mMidiOutput;
  std::vector<SysExData> mSysExOutput;
  // Stand-ins for channel pointers a host leaves null, one block long.
  std::vector<double> mSilence64, mDiscard64;
  std::vector<float> mSilence32, mDiscard32;
  std::vector<float*> mFloatChannelPtrs;
  std::vector<double*> mDoubleChannelPtrs;
  int mConfigIdx = 0;
  int mMainInputChannels = 0;
  // The widest the main input bus gets (at least 1): fixed with the
  // configurations, so not searched for again in every block.
  int mMainInputWidth = 1;
  bool mHostSupportsTail = false;
  bool mTailChanged = false;
  int mSilentSamples = 0;
  std::atomic<bool> mLatencyPending{false};
  std::atomic<bool> mLatencyCallbackQueued{false};
  std::atomic<bool> mRestartRequested{false};
  std::atomic<int> mPendingLatency{0};
  std::vector<RemoteControlPage> mRemoteControlPages;
  // One modulation amount per parameter in CLAP value units, sized in the
  // constructor so the audio thread never allocates.
  std::unique_ptr<std::atomic<double>[]> mModulation;
  // The host may switch the sidechain port off (main thread); read per block.
  std::atomic<bool> mSidechainPortActive{true};
  std::atomic<double> mGainAdjustmentDb{0.0};
  // Mini curves: the host's table (looked up on the main thread at first
  // use), whether it shows them, and a change waiting to be told.
  const clap_host_mini_curve_display* mHostMiniCurveDisplay = nullptr;
  bool mHostMiniCurveDisplayLookedUp = false;
  std::atomic<bool> mMiniCurvesObserved{false};
  std::atomic<bool> mMiniCurvesChanged{false};
  std::atomic<bool> mMiniCurveCallbackQueued{false};
};

}  // namespace trellis
