// The layer between the plug-in base and the CLAP binding: carries parameter
// changes between host events, editor gestures and the plug-in's own reaction,
// owns the queues towards the editor and the 20 ms idle timer, and identifies
// the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "trellis/Config.h"
#include "trellis/EditorHostLink.h"
#include "trellis/IPluginCore.h"
#include "trellis/ISpscQueue.h"
#include "trellis/ParamTuple.h"
#include "trellis/Timer.h"

namespace trellis {

struct SysExData {
  int offset = 0;
  int size = 0;
  uint8_t data[512] = {};
};

class IApiBase : public IPluginCore {
 public:
  static constexpr int kParamQueueSize = 512;
  static constexpr int kMidiQueueSize = 32;
  static constexpr int kSysExQueueSize = 4;
  // The idle timer ticks often while an editor is open (meters, displays)
  // and seldom otherwise, when it only hands on what the audio thread left
  // for the main thread: a project with an instance on every track then
  // does not wake the machine thousands of times a second.
  static constexpr int kIdleTimerPeriodMs = 20;
  static constexpr int kBackgroundTimerPeriodMs = 100;

  explicit IApiBase(const Config& config);
  ~IApiBase() override;

  // Editor side (display timer thread).
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }
  void DirtyParametersFromUI() override;
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override;
  void SendMidiMsgFromUI(const IMidiMsg& msg) override;
  void SendSysexMsgFromUI(const ISysEx& msg) override;
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data) override;

  // Audio side: a host event was applied; pass the value on to the editor.
  virtual void SendParameterValueFromAPI(int paramIdx, double value, bool normalized) noexcept;

  // Core setter of an editor change (display timer thread).
  void SetParameterValue(int paramIdx, double normalizedValue);

  // Overridden by the binding to reach the host.
  virtual void InformHostOfParamChange(int, double) {}
  virtual void BeginInformHostOfParamChange(int) {}
  virtual void EndInformHostOfParamChange(int) {}
  virtual bool EditorResize(int, int) { return false; }

  // A separate user interface that shows the editor and speaks to the host
  // for it (main thread sets and clears it, around the editor's life; any
  // thread reads it). Null: the binding's own host hears the editor.
  void SetEditorHostLink(IEditorHostLink* link) noexcept {
    mEditorHostLinkMirrors.store(link && link->MirrorsAnotherInstance(), std::memory_order_relaxed);
    mEditorHostLink.store(link, std::memory_order_release);
  }
  IEditorHostLink* GetEditorHostLink() const noexcept { return mEditorHostLink.load(std::memory_order_acquire); }
  // Any thread: whether the link set now mirrors another instance, taken
  // when it was set; the idle timer asks it while the main thread may be
  // deleting the link, so it must not reach into the link itself.
  bool EditorHostLinkMirrorsAnotherInstance() const noexcept {
    return mEditorHostLinkMirrors.load(std::memory_order_relaxed);
  }
  // Main thread of an instance that processes no audio, only shows the
  // editor for a separate user interface: levels read from another
  // instance's meter outputs (as its MeterLevels gives them, meter by meter,
  // channel by channel), shown as if this instance had measured them.
  virtual void ShowMeterLevels(const float* /*levels*/, int /*count*/) {}

  // Timer (main thread creates; the callback runs on the timer's own thread).
  void CreateTimer();
  void DestroyTimer();
  void OnTimer(Timer& timer);
  virtual void OnIdle() {}
  void OnEditorOpenChanged(bool open) override;

  // Host identification (constructor of the binding).
  void SetHost(const char* name, int version);
  static int LookUpHost(const char* name);
  virtual void HostSpecificInit() {}
  virtual void OnHostIdentified() {}
  const std::string& GetHostName() const { return mHostName; }

 protected:
  // Drained by the process call: messages the editor wants sent.
  ISpscQueue<IMidiMsg, kMidiQueueSize> mMidiMsgsFromEditor;
  ISpscQueue<SysExData, kSysExQueueSize> mSysExDataFromEditor;
  // Filled by the process call, drained by the timer towards the editor.
  ISpscQueue<IMidiMsg, kMidiQueueSize> mMidiMsgsFromProcessor;
  ISpscQueue<SysExData, kSysExQueueSize> mSysExDataFromProcessor;
  ISpscQueue<ParamTuple, kParamQueueSize> mParamChangeFromProcessor;

 private:
  std::unique_ptr<Timer> mTimer;
  std::string mHostName;
  std::atomic<IEditorHostLink*> mEditorHostLink{nullptr};
  std::atomic<bool> mEditorHostLinkMirrors{false};
};

}  // namespace trellis
