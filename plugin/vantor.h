// Vantor, the compressor instance: its configuration and twelve parameters,
// the coefficients derived from them, the per-sample signal path, HiRes (4x
// oversampling) and the meter feed towards the editor.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "plugin/GainReductionHistory.h"
#include "plugin/GainReductionPicture.h"
#include "plugin/TransferCurve.h"
#include "plugin/editor/CompareButtonsControl.h"
#include "plugin/editor/GraphPanel.h"
#include "plugin/presets/LoadedPreset.h"
#include "plugin/Oversampler.h"
#include "plugin/presets/PresetBrowser.h"
#include "plugin/ParameterTable.h"
#include "plugin/dsp/ChunkKernels.h"
#include "plugin/dsp/Envelope.h"
#include "plugin/dsp/SmoothedControl.h"
#include "plugin/dsp/VectorMath.h"
#include "plugin/dsp/rbjfilter.h"
#include "trellis/IBufferSender.h"
#include "trellis/clap/IClapPlugin.h"

namespace trellis {
using Plugin = IClapPlugin;
}

class vantor final : public trellis::Plugin,
                     public quillmere::PresetBrowser,
                     public quillmere::editor::CompareSwitcher,
                     public quillmere::editor::GraphSource {
 public:
  using trellis::Plugin::OnParamChange;

  static constexpr int kNumPresets = 100;
  static constexpr int kMeterChannels = 2;
  static constexpr int kMeterQueueSize = 64;
  static constexpr int kMeterValuesPerChannel = 128;
  using MeterSender = trellis::IBufferSender<kMeterChannels, kMeterQueueSize, kMeterValuesPerChannel>;

  explicit vantor(const trellis::InstanceInfo& info);
  ~vantor() override;

  // Whichever thread changed the parameter: audio (host events), main (state,
  // presets, activation) or the editor's display timer (gestures).
  void OnParamChange(int paramIdx) override;
  // idle timer thread
  void OnIdle() override;
  // main thread, at the start of every editor close: remembers the draw scale
  void OnUIClose() override;
  // main thread: the draw scale remembered by the last editor closed
  float InitialDrawScale() const override;
  // main thread of an instance that only shows the editor (an LV2 UI without
  // instance access): meter levels read from the meter outputs
  void ShowMeterLevels(const float* levels, int count) override;
  // main thread: everything that allocates (converters, scratch) happens here
  void OnActivate(bool active) override;
  // main thread (activate) or audio thread (reset): clears state, never
  // allocates, locks or designs a filter
  void OnReset() override;
  // audio thread
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void ProcessWhileBypassed(double** inputs, int nFrames) override;
  // audio thread: the host's meter and the gain-reduction history, per host block
  void OnHostBlockEnd(int nFrames) override;

  // Presets (VantorPresets.cpp): user preset files for preset discovery and
  // preset load, and what the editor's preset bar asks for.
  const trellis::FilePresetFormat* GetFilePresetFormat() const override;
  void OnFilePresetLoaded(const char* path, const char* name) override;
  void OnHostStateLoaded() override;
  void OnPresetsModified() override;
  std::vector<quillmere::PresetChoice> ListPresets() const override;
  std::string LoadedPresetText() const override;
  quillmere::PresetChoice LoadedPreset() const override;
  void LoadPreset(const quillmere::PresetChoice& choice) override;
  void LoadNeighbour(int step) override;
  bool SaveUserPreset(const std::string& name, std::string* error) override;
  bool RenameLoadedUserPreset(const std::string& name, std::string* error) override;
  bool DeleteLoadedUserPreset() override;
  std::string UserPresetFolderPath() const override;

  // A/B compare: what the editor's buttons ask (PresetBarHooks.cpp), and the
  // preset bar's record of the stored setting, which follows it when it
  // becomes live (VantorPresets.cpp).
  int LiveCompareSlot() const override;
  bool CompareOffered() const override;
  void RequestCompareSlot(int slot) override;
  void RequestCompareCopy(int from) override;
  void OnCompareSlotsChanged(trellis::ECompareEvent event) override;

  void UpdateCoefficients();
  void InterpolateControls();

  // The host's gain-reduction meter and mini curves (MiniCurves.cpp).
  bool ReportsGainAdjustment() const noexcept override { return true; }
  uint32_t MiniCurveCount() const noexcept override;
  bool RenderMiniCurve(uint32_t index, clap_mini_curve_display_curve_data& curve) noexcept override;
  bool MiniCurveAxisNames(uint32_t index, const char** x, const char** y) const noexcept override;
  bool MiniCurvesAreDynamic() const noexcept override { return true; }
  // The static transfer curve: the settled output level for a steady input level.
  double StaticOutputDb(double inputDb) const;

  // The editor's graph (GraphHooks.cpp) and what it shows (any thread): the
  // transfer curve of the current settings, "All In" at rest or, `live`,
  // where its gain computer is now; and the level history.
  quillmere::TransferCurve CurrentTransferCurve(bool live) const override;
  const GainReductionHistory& LevelHistory() const override { return mGainReductionHistory; }
  // Main thread: shows or hides the graph below the face. With the editor
  // open the window grows or shrinks by the panel, asking the host first (a
  // host that refuses keeps it as it was: false). The choice is remembered
  // for editors opened later, with the display scale.
  bool ShowGraph(bool show);
  bool GraphShown() const override;
  // Main thread: the history's span, 2.5, 5 or 10 s (remembered too).
  void SetGraphSeconds(double seconds);
  double GraphSeconds() const override;
  // Display thread: the graph's controls ask; the main thread carries out.
  void RequestGraphShown(bool show) override;
  void RequestGraphSeconds(double seconds) override;
  // The whole-plugin menu's "Show Graph" / "Hide Graph".
  bool HasGraphPanel() const override { return true; }
  bool GraphPanelShown() const override { return GraphShown(); }
  bool ShowGraphPanel(bool show) override { return ShowGraph(show); }
  // The editor's height at opening, and the sizes a host may give it,
  // follow the graph's state.
  int EditorHeightAtOpening(int layoutHeightPt) const override;
  bool ConstrainEditorResize(int& width, int& height) const override;
  // A host that sizes the window to a scale of the face with or without the
  // graph opens or closes it.
  void OnParentWindowResize(int widthPx, int heightPx) override;

  // The "All In" boost falls back towards 0 between transients with this time
  // constant, so the ratio relaxes to 12:1 once the program calms down.
  static constexpr double kBoostFallSeconds = 0.5;

  // Audio thread: what a host that asks per block (LV2) is told.
  int LatencyInEffect() const noexcept override { return mHiResActive ? mOversamplerLatency : 0; }
  int MeterLevels(float* levels, int capacity) const noexcept override;

  // The strip picture: the recent gain reduction (GainReductionPicture.h).
  const trellis::StripPicture* RenderStripPicture(uint32_t width, uint32_t maxHeight) noexcept override {
    return mGainReductionPicture.Render(mGainReductionHistory, GetSampleRate(), width, maxHeight);
  }
  bool StripPictureChanged(uint32_t frames) noexcept override {
    return mGainReductionPicture.Changed(mGainReductionHistory, frames, GetSampleRate());
  }

  // Read-only views for tests and tools that link the instance directly.
  bool HiResActive() const { return mHiResActive; }
  int OversamplerLatency() const { return mOversamplerLatency; }

 private:
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames, bool sendMeters);
  void ProcessDirectBlock(double** inputs, double** outputs, int nFrames, int nChans);
  void ProcessDSPBlock(double** inputs, double** outputs, int nFrames, bool sidechainFromInputs, double* sidechain0,
                       double* sidechain1);
  struct DetectorSettings;
  // The passes of the detector and gain stage over one chunk of at most
  // kChunkFrames frames starting at `first` (SignalPath.cpp).
  void ProcessChunk(const DetectorSettings& s, int first, int n);
  void GlideControls(const DetectorSettings& s, int n);
  const double* GlidePowers(double coefficient);
  bool MeasureLevelAboveThreshold(const DetectorSettings& s, int first, int n);
  void FilterDetector(const DetectorSettings& s, int n);
  void FollowEnvelopes(const DetectorSettings& s, int n);
  void FollowQuietChunk(const DetectorSettings& s, int n);
  void ComputeGain(const DetectorSettings& s, int n);
  void ApplyGain(const DetectorSettings& s, int first, int n);
  void CatchUpMeterLevel();
  void ApplyHiResFade(double** outputs, int nFrames, int nOut);
  void PushMeters(bool stereo);

  quillmere::presets::UserPresetValues CurrentValues() const;
  // Idle timer: the preset bar's text follows the loaded preset and the values.
  void UpdatePresetBar();
  // Layout: the preset bar and its menu, after every other control.
  void AttachEditorPresetBar(trellis::gfx::IGfxContext& g);
  quillmere::LoadedPreset mLoadedPreset;
  // Main thread: the preset record of the stored A/B slot; empty while that
  // slot follows the live one.
  struct PresetRecord {
    quillmere::PresetChoice choice;
    quillmere::presets::UserPresetValues values{};
  };
  std::optional<PresetRecord> mStoredSlotPreset;

  void ApplyMeterMode(int meterMode);
  void StartHiResSwitchIfRequested();
  bool HasOpenEditor() const;
  void UpdateEditorDisplays();
  // The make-graphics and layout functions of the editor (constructor).
  void InstallEditor();
  // The editor said once, through the host's log, that its artwork is missing
  // (main thread, where the editor opens).
  bool mArtworkProblemLogged = false;
  // The editor window's lock, held by its display timer while it draws.
  std::unique_lock<std::recursive_mutex> LockDisplay() override;

  void SetupOversampling();
  void ResetOversampling();
  void CleanupOversampling();
  void ProcessOversampledBlock(double** inputs, double** outputs, int nFrames, int nChans);
  // At most one chunk of host frames (see Oversampling.cpp).
  void ProcessOversampledChunk(double** inputs, double** outputs, int nFrames);

  // The effective rate of the detector and gain stage.
  double EffectiveSampleRate() const { return GetSampleRate() * (mHiResActive ? 4.0 : 1.0); }
  // Where the sidechain starts among the input channels of this block: after
  // a mono main input it is channel 1, otherwise channel 2.
  int SidechainFirstChannel() const;

  // Fields written by OnParamChange (on any thread) and read by the audio
  // thread once per block are relaxed atomics: each is read whole, and a pair
  // torn between two fields lasts at most one block.
  template <typename T>
  struct Shared {
    std::atomic<T> value;
    Shared(T v) : value(v) {}
    Shared& operator=(T v) { value.store(v, std::memory_order_relaxed); return *this; }
    operator T() const { return value.load(std::memory_order_relaxed); }
  };

  // controls: the glide runs on the audio thread towards these targets
  SmoothedControl mThreshold, mCompensation, mParallel, mImpetus;
  Shared<double> mThresholdTarget{0.0}, mCompensationTarget{0.0}, mParallelTarget{0.0}, mImpetusTarget{0.0};

  // gain computer
  Shared<double> mRatio{4.0};
  Shared<bool> mAllIn{false};
  Shared<double> mAttackCoef{0.0};
  Shared<double> mReleaseCoef{0.0};
  Shared<double> mBoostRiseCoef{0.0};
  Shared<double> mBoostFallCoef{0.0};

  // Impetus
  Shared<double> mImpetusGain{1.0};
  Shared<double> mImpetusAmount{0.0};

  // switches
  Shared<int> mMeterMode{0};
  int mAppliedMeterMode = 0;  // audio thread's copy, applied to the meter envelope
  Shared<bool> mSidechainOn{false};
  Shared<bool> mAutoMakeupOn{false};

  // detector filter
  rbjfilter mFilter;
  Shared<double> mFilterFreqHz{10.0};
  int mSidechainFirstChannel = 2;
  // Some configuration has a sidechain bus (fixed after construction).
  bool mHasSidechainBus = false;
  // Set while the HiRes path runs the later chunks of a host block, which
  // already had the filter's glide step.
  bool mFilterStepTaken = false;
  // The filter's cutoff takes one glide step per host block, however many
  // pieces the block's events cut it into, and one more where an event moves
  // the cutoff within the block, so its glide starts at that sample.
  bool FilterStepDue(double frequencyHz);
  uint64_t mFilterStepBlock = ~uint64_t{0};

  // Scratch of the signal path's passes: one chunk of frames at a time, so it
  // stays in the first-level cache whatever the host's block size.
  static constexpr int kChunkFrames = 64;
  struct ChunkScratch {
    alignas(64) double thresholdDb[kChunkFrames];
    alignas(64) double makeupLinear[kChunkFrames];
    alignas(64) double dryShare[kChunkFrames];
    alignas(64) double impetus[kChunkFrames];  // the Impetus glide: its sign switches the saturator
    alignas(64) double inputPeak[kChunkFrames];
    alignas(64) double detectorL[kChunkFrames];
    alignas(64) double detectorR[kChunkFrames];
    alignas(64) double level[kChunkFrames];       // detector peak, linear
    alignas(64) double logLevel[kChunkFrames];
    alignas(64) double overDb[kChunkFrames];      // level above the threshold in dB
    alignas(64) double envelopeDb[kChunkFrames];
    alignas(64) double boost[kChunkFrames];
    alignas(64) double gainReductionLinear[kChunkFrames];
    alignas(64) double outL[kChunkFrames];
    alignas(64) double outR[kChunkFrames];
    // The lower meter's input for the last chunk, followed while the next
    // chunk's envelopes run, in this call or the next (or on its own just
    // before the meter's ballistics change).
    alignas(64) double meterInput[kChunkFrames];
    int pendingMeterFrames = 0;
    // The output peaks of those frames, for the level history: meterInput
    // itself while the lower meter shows the output, else outputPeak.
    alignas(64) double outputPeak[kChunkFrames];
    const double* pendingOutputPeak = nullptr;
    // While every control is settled, the first four arrays hold the values
    // that follow from these in every frame.
    struct Constants {
      double thresholdDb, makeupDb, parallel, impetus;
      bool operator==(const Constants&) const = default;
    };
    Constants constants{};
    // The powers of the glides' coefficient (GlidePowers).
    alignas(64) double glidePowers[kChunkFrames];
    double glideCoefficient = -1.0;
    bool holdsConstants = false;
    double certainlyBelowThreshold = 0.0;  // a linear level, while the constants hold
  };
  ChunkScratch mChunk;
  const quillmere::vmath::Kernels* mVectorMath = &quillmere::vmath::BestKernels();
  const quillmere::chunk::Kernels* mChunkKernels = &quillmere::chunk::BestKernels();

  // detector state
  double mEnvelopeDb = 0.0;
  double mBoost = 0.0;
  double mGainReductionDb = 0.0;
  double mGainReductionLinear = 1.0;

  // meter envelopes
  envelope::AttRelEnvelope mInputEnvelope{10.0, 100.0, 44100.0};
  envelope::AttRelEnvelope mMeterEnvelope{10.0, 100.0, 44100.0};
  double mInputLevel = 0.0;
  double mMeterLevel = 0.0;

  // meter feed: upper meter (input level), lower meter (output or gain reduction)
  MeterSender mInputSender;
  MeterSender mMeterSender;

  // oversampling: main signal, sidechain
  std::unique_ptr<quillmere::Oversampler<2>> mOversampler;
  std::unique_ptr<quillmere::Oversampler<2>> mSidechainOversampler;
  int mOversamplerLatency = 0;

  // HiRes. A request from OnParamChange (-1 none, 0 off, 1 on) is taken up
  // by the audio thread at the next block; the switch itself runs there.
  Shared<int> mHiResRequest{-1};
  Shared<bool> mHiResActive{false};
  bool mHiResRequested = false;
  bool mHiResSwitching = false;
  bool mHiResFadingOut = false;
  int mRampLength = 0;
  int mRampPosition = 0;

  // latency handover from the audio thread to the idle timer
  std::atomic<bool> mLatencyChangePending{false};
  std::atomic<int> mPendingLatency{0};
  std::atomic<int> mReportedLatency{0};

  // scratch, sized in OnActivate: HiRes runs in chunks of a few host frames,
  // so its buffers hold one chunk at the high rate, not a whole host block
  std::vector<double> mUpsampled[2];
  std::vector<double> mUpsampledSidechain[2];
  std::vector<double> mBypassOutput[2];

  // OnReset runs inside activate (main thread) rather than for a host reset
  bool mActivating = false;

  // offline rendering
  bool mOfflineState = false;
  bool mHiResForced = false;

  // The last seconds of levels and gain reduction, for the host's history
  // curve, the editor's graph and the LV2 inline display; the block's peaks
  // (audio thread) gathered for it in the envelope loop.
  GainReductionHistory mGainReductionHistory;
  // and for the host's strip picture
  GainReductionPicture mGainReductionPicture;
  quillmere::chunk::PeakState mBlockPeaks{};
  // The "All In" boost at the end of the last block, for the graph's curve.
  std::atomic<double> mAllInBoostShown{0.0};
  // An editor without the running instance (ShowMeterLevels): when the meter
  // levels came last, for the history it makes of them.
  std::chrono::steady_clock::time_point mLastMeterReport{};

  // The graph's state (GraphHooks.cpp), read from the preferences when first
  // needed; written on the main thread.
  void LoadGraphPreferences() const;
  void SaveGraphPreferences() const;
  // Under the window's lock: resizes the open editor for the graph (asking
  // the host first, unless the host set the size) and shows or hides the
  // panel; false when the host refused the size.
  bool ResizeEditorForGraph(trellis::gfx::IGfxContext& g, bool show, bool askHost);
  mutable std::atomic<int> mGraphShown{-1};  // -1: not read yet
  mutable std::atomic<double> mGraphSeconds{quillmere::editor::kDefaultGraphSeconds};
};
