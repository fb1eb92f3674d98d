// One VST3 plug-in object: component, audio processor and edit controller in
// one, around the same instance the CLAP module creates, driven through its
// own clap_plugin functions as the LV2 door drives it.
//
// One object rather than a processor and a separate controller: the instance
// already holds the parameters, the state and the editor together, and the
// editor's meters read the processing instance. A second object would need a
// second instance kept in step through messages. Hosts ask the component for
// IEditController first and take it when it answers (Ardour 7.3 does; it then
// initialises and terminates the object twice, which the object counts).
//
// Parameter points arrive as CLAP parameter events at their sample offsets,
// so they take effect exactly as CLAP automation does; the state is the CLAP
// state's bytes, unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/vst3/Vst3DoorHost.h"
#include "trellis/vst3/Vst3Identity.h"
#include "trellis/vst3/Vst3View.h"
#include "trellis/vst3/abi/Vst3.h"

namespace trellis::vst3 {

// Parameter ids beyond the instance's own (whose ids are their indices).
constexpr ParamID kBypassParamId = 1000;
constexpr ParamID kProgramParamId = 1001;
// The one program list: the factory presets, in their slots' order.
constexpr ProgramListID kFactoryProgramListId = 1;

class Door final : public ViewOwner {
 public:
  // The new object holds one reference, the caller's.
  static Door* Create() noexcept;

  // Hands out the interface `iid` names, with a reference; kNoInterface and
  // null for any other id.
  tresult QueryInterface(const char* iid, void** obj) noexcept;
  uint32_t AddRef() noexcept { return ++mRefs; }
  uint32_t Release() noexcept;

 private:
  Door();
  ~Door() override;
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // An interface record with the way back to its object.
  template <typename I>
  struct Face {
    I iface;
    Door* door;
  };
  template <typename I>
  static Door* From(I* iface) noexcept {
    return iface ? reinterpret_cast<Face<I>*>(iface)->door : nullptr;
  }

  // IPluginBase (component and controller alike): main thread.
  tresult Initialize(FUnknown* context) noexcept;
  tresult Terminate() noexcept;

  // IComponent: main thread.
  tresult GetBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo* bus) noexcept;
  tresult ActivateBus(MediaType type, BusDirection dir, int32_t index, TBool state) noexcept;
  tresult SetActive(TBool state) noexcept;
  tresult SetState(IBStream* stream) noexcept;
  tresult GetState(IBStream* stream) noexcept;

  // IAudioProcessor: main thread, process on the audio thread.
  tresult SetBusArrangements(const SpeakerArrangement* inputs, int32_t numIns, const SpeakerArrangement* outputs,
                             int32_t numOuts) noexcept;
  tresult GetBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement* arrangement) noexcept;
  uint32_t GetLatencySamples() noexcept;
  tresult SetupProcessing(const ProcessSetup* setup) noexcept;
  tresult SetProcessing(TBool state) noexcept;
  tresult Process(ProcessData* data) noexcept;

  // IEditController: main thread.
  tresult SetComponentState(IBStream* stream) noexcept;
  int32_t ParameterCount() const noexcept;
  tresult GetParameterInfo(int32_t index, ParameterInfo* info) noexcept;
  tresult GetParamStringByValue(ParamID id, ParamValue normalized, char16_t* text) noexcept;
  tresult GetParamValueByString(ParamID id, const char16_t* text, ParamValue* normalized) noexcept;
  ParamValue NormalizedToPlain(ParamID id, ParamValue normalized) const noexcept;
  ParamValue PlainToNormalized(ParamID id, ParamValue plain) const noexcept;
  ParamValue GetParamNormalized(ParamID id) const noexcept;
  tresult SetParamNormalized(ParamID id, ParamValue value) noexcept;
  tresult SetComponentHandler(IComponentHandler* handler) noexcept;

  // IUnitInfo: main thread. One unit, the root, with the factory presets as
  // its program list, chosen through the program-change parameter: the one
  // place Ardour looks for programs.
  int32_t ProgramCount() const noexcept;
  tresult GetUnitInfo(int32_t index, UnitInfo* info) noexcept;
  tresult GetProgramListInfo(int32_t index, ProgramListInfo* info) noexcept;
  tresult GetProgramName(ProgramListID list, int32_t program, char16_t* name) noexcept;
  // A program's group (as the editor's preset menu groups the factory
  // presets) as its category attribute: VST3 lists hold no groups.
  tresult GetProgramInfo(ProgramListID list, int32_t program, const char* attribute, char16_t* value) noexcept;
  // Main thread: loads a factory preset as a CLAP host does, and tells the host.
  void LoadProgram(int program) noexcept;
  // The program a normalized program-change value chooses.
  int ProgramOf(double normalized) const noexcept;

  // ViewOwner: the editor's view, main thread.
  void RetainOwner() noexcept override { AddRef(); }
  void ReleaseOwner() noexcept override { Release(); }
  IComponentHandler* Handler() const noexcept override { return mHandler; }
  double NormalizedOf(int paramIdx, double plain) const noexcept override {
    return PlainToNormalized(static_cast<ParamID>(paramIdx), plain);
  }
  // Main thread: what the instance and the processing left for it (queued
  // work, a latency the host has not heard of), run at host calls that come
  // on the main thread (calls on other threads leave it for later).
  void ServiceMainThread() noexcept override;
  void ViewOpened(View* view) noexcept override { mOpenView = view; }
  void ViewClosed() noexcept override { mOpenView = nullptr; }
  IPlugView* CreateView(FIDString name) noexcept;

  // Audio thread.
  void FollowProcessMode(int32_t mode) noexcept;
  void GatherParameterChanges(IParameterChanges* changes, int32_t numSamples) noexcept;
  void AddParamEvent(uint32_t time, int paramIdx, double normalized) noexcept;
  void AddClapEvent(uint32_t time, int paramIdx, double clapValue) noexcept;
  // A program chosen at a sample: its values as parameter points there.
  void AddProgramEvents(uint32_t time, int program) noexcept;
  template <typename Sample>
  void ProcessAudio(ProcessData& data) noexcept;
  template <typename Sample>
  void RecordInput(Sample** in, int channels, int32_t numSamples) noexcept;
  template <typename Sample>
  void MixBypass(Sample** wet, Sample** out, int channels, int32_t numSamples, int latency) noexcept;

  bool IsParamIndex(ParamID id) const noexcept { return id < static_cast<ParamID>(mNParams); }
  int StepCount(int paramIdx) const noexcept;
  double ClapValueOf(int paramIdx, double normalized) const noexcept;
  const BusLayout& Layout() const noexcept { return kVst3Identity.layouts[mLayoutIndex]; }

  struct InputEvents;

  static const IComponentVtbl sComponent;
  static const IAudioProcessorVtbl sProcessor;
  static const IProcessContextRequirementsVtbl sContextRequirements;
  static const IEditControllerVtbl sController;
  static const IUnitInfoVtbl sUnitInfo;

  std::atomic<uint32_t> mRefs{1};
  Face<IComponent> mComponent;
  Face<IAudioProcessor> mProcessor;
  Face<IProcessContextRequirements> mContextRequirements;
  Face<IEditController> mController;
  Face<IUnitInfo> mUnitInfo;

  DoorHost mHost;
  clap_plugin_descriptor mDescriptor{};
  IClapPlugin* mPlugin = nullptr;
  const clap_plugin* mClap = nullptr;
  const clap_plugin_state* mState = nullptr;
  const clap_plugin_params* mParams = nullptr;
  const clap_plugin_render* mRender = nullptr;
  const clap_plugin_audio_ports_config* mConfigs = nullptr;
  const clap_plugin_preset_load* mPresetLoad = nullptr;
  int mNParams = 0;

  int mInitializeCount = 0;
  FUnknown* mHostContext = nullptr;
  IComponentHandler* mHandler = nullptr;
  // The view whose editor is open (it holds a reference to this object).
  View* mOpenView = nullptr;

  // Set up while inactive.
  int mLayoutIndex = 0;
  bool mSidechainBusActive = false;
  bool mSetupDone = false;
  ProcessSetup mSetup{};
  std::atomic<bool> mActive{false};
  // The render mode the instance was last given (set-up, or the process
  // data's mode, audio thread).
  bool mRenderingOffline = false;
  std::atomic<bool> mProcessing{false};

  // The latency the output has now (audio thread writes) and the one the
  // host was last told.
  std::atomic<int> mLatencyNow{0};
  int mLatencyReported = 0;

  // Preallocated for process: parameter events of one block, in time order.
  static constexpr int kMaxEventsPerBlock = 4096;
  std::vector<clap_event_param_value> mEvents;
  uint32_t mEventCount = 0;
  // Values the host set through the controller while active, taken up at
  // the start of the next block: the last value per parameter, and one bit
  // per parameter that has one. Hosts call the controller from their main
  // thread and, while automating, from their audio thread too.
  static constexpr int kMaxParams = 64;
  std::atomic<double> mHostValue[kMaxParams] = {};
  std::atomic<uint64_t> mHostValueMask{0};
  // The thread that initialised the object: the host's main thread, the one
  // where the door may call the host and run the instance's queued work.
  std::thread::id mMainThread;

  // The program last chosen; one the host chose off its main thread (-1:
  // none), which the next block applies (or the main thread, while
  // inactive); and whether a block applied one the host has not heard of.
  int mProgramCount = 0;
  std::atomic<int> mProgram{0};
  std::atomic<int> mProgramRequested{-1};
  std::atomic<bool> mProgramApplied{false};
  // Every program's values as the instance takes them in a parameter event
  // (CLAP values), program by program: filled at initialisation and only
  // read after, so the audio thread applies a program without the instance's
  // preset store.
  std::vector<double> mProgramValues;

  // Bypass: the host's switch, and the mix of delayed input into the output
  // (0 = the instance's output, 1 = the input delayed by the latency),
  // which glides over kBypassFadeMs.
  static constexpr double kBypassFadeMs = 10.0;
  std::atomic<double> mBypassNormalized{0.0};
  double mBypassMix = 0.0;
  double mBypassStep = 1.0;
  // Input history long enough for the largest latency plus a block.
  static constexpr int kMaxBypassLatency = 4096;
  std::vector<double> mDryRing[2];
  size_t mDryRingMask = 0;
  size_t mDryWrite = 0;
  std::vector<float> mWet32[2];
  std::vector<double> mWet64[2];
  std::vector<float> mSilence32;
  std::vector<double> mSilence64;
};

}  // namespace trellis::vst3
