// One LV2 plug-in instance: the same instance class the CLAP module creates,
// driven through its own clap_plugin functions. Control ports become CLAP
// parameter events at the start of each block (so they glide exactly as CLAP
// automation does), the audio ports become the CLAP port buffers of the
// edition's configuration, and the state chunk travels as an LV2 state
// property (a preset's as another, since a preset is one setting).
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/lv2/Lv2DoorHost.h"
#include "trellis/lv2/InlineDisplay.h"
#include "trellis/lv2/Lv2Edition.h"

namespace trellis::lv2 {

class Door {
 public:
  // Null (with the reason logged) for a sample rate the CLAP edition would
  // refuse or an instance that fails to start. A host without urid:map gets
  // an instance whose state save and restore answer LV2_STATE_ERR_NO_FEATURE.
  static Door* Create(const Edition& edition, double sampleRate, const char* bundlePath,
                      const LV2_Feature* const* features);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // The instance, for a UI given instance access.
  IClapPlugin& Plugin() noexcept { return *mPlugin; }
  const Edition& GetEdition() const noexcept { return mEdition; }
  // The LV2 handle a host holds is this object.
  static Door* FromHandle(LV2_Handle handle) noexcept { return static_cast<Door*>(handle); }

  // Hosts may connect every port before every block: one store.
  void ConnectPort(uint32_t port, void* data) noexcept {
    if (port < mPortCount) mPortSlots[port][0] = static_cast<float*>(data);
  }
  void Activate() noexcept;
  void Run(uint32_t nFrames) noexcept;
  void Deactivate() noexcept;

  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle) noexcept;
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) noexcept;

  // The inline display: the instance's strip picture (host's GUI thread).
  InlineDisplayImage* RenderInlineDisplay(uint32_t width, uint32_t maxHeight) noexcept;

 private:
  Door(const Edition& edition, double sampleRate, uint32_t maxBlock, LV2_URID_Map* map, const LV2_Log_Logger& logger);

  // Hosts write every control input before every block, mostly with the
  // value it held: a port is looked at further only when its bits changed.
  // The parameter events of those ports whose value changed; ports holding
  // NaN or infinity are ignored, others are clamped.
  void GatherPortChanges() noexcept;
  void AddPortChange(int index, float value) noexcept;
  void SwitchFreeWheeling(bool on) noexcept;
  void WriteOutputPorts() noexcept;
  // queue_draw, when the host offers it and the strip picture changed: asked
  // at most kDrawChecksPerSecond times a second of audio, never while
  // free-wheeling (an export runs faster than time).
  void RequestDrawIfChanged(uint32_t nFrames) noexcept;
  static constexpr double kDrawChecksPerSecond = 30.0;

  struct EventList;

  const Edition& mEdition;
  PortLayout mLayout;
  clap_plugin_descriptor mDescriptor{};
  const double mSampleRate;
  const uint32_t mMaxBlock;
  // 0 without urid:map: no state then.
  LV2_URID mChunkType = 0;
  LV2_URID mStateKey = 0;
  LV2_URID mPresetStateKey = 0;
  DoorHost mHost;
  IClapPlugin* mPlugin = nullptr;
  const clap_plugin* mClap = nullptr;
  const clap_plugin_state* mState = nullptr;
  const clap_plugin_state_context* mStateContext = nullptr;
  const clap_plugin_render* mRender = nullptr;

  // The host's ports, filed by kind as they are connected, so run() reads
  // them in place: mPortSlots[port] is where that port's pointer goes. The
  // audio pointers are the channel lists the instance is handed.
  std::vector<float**> mPortSlots;
  uint32_t mPortCount = 0;  // mPortSlots.size(), without the arithmetic
  std::vector<float*> mControlIn;
  float* mLatencyPort = nullptr;
  float* mFreeWheelPort = nullptr;
  std::vector<float*> mMeterPorts;
  std::vector<float*> mMainIn, mMainOut, mSidechain;

  // Each parameter port's value as last seen, as bits.
  std::vector<uint32_t> mLastPortBits;
  bool mFreeWheeling = false;
  bool mActive = false;

  // Preallocated for run(): one event per parameter at most, and the process
  // call, whose lists point into this object.
  std::vector<clap_event_param_value> mEvents;
  uint32_t mEventCount = 0;
  std::vector<float> mMeterLevels;
  clap_audio_buffer mInputs[2] = {};
  clap_audio_buffer mOutputs[1] = {};
  clap_input_events mInEvents{};
  clap_output_events mOutEvents{};
  clap_process mProcess{};

  const InlineDisplayQueueDraw* mQueueDraw = nullptr;
  uint32_t mFramesSinceDrawCheck = 0;
  uint32_t mFramesPerDrawCheck = 0;
  InlineDisplayImage mInlineImage{};
};

}  // namespace trellis::lv2
