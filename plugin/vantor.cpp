// The compressor instance: configuration, parameter reactions, coefficients,
// reset and the idle-timer work.
#include "plugin/vantor.h"

#include <cmath>

#include "plugin/presets/FactoryPresets.h"
#include "plugin/ParameterTable.h"
#include "plugin/RemoteControlPages.h"

using namespace quillmere;  // parameter indices

namespace {

trellis::Config MakeConfig() {
  trellis::Config c;
  c.nParams = kNumParams;
  c.nPresets = vantor::kNumPresets;
  c.channelIOStr = "1-1 1.1-1 1.2-1 2-2 2.1-2 2.2-2";
  c.pluginName = "Vantor";
  c.productName = "Vantor";
  c.mfrName = "Quillmere Audio";
  c.vendorVersion = (4 << 16) | (1 << 8) | 2;
  c.uniqueID = trellis::FourCharCode("4q35");
  c.mfrID = trellis::FourCharCode("Qmra");
  c.latency = 0;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = 700;
  c.plugHeight = 249;
  c.plugMinWidth = 233;
  c.plugMinHeight = 83;
  c.plugMaxWidth = 2100;
  c.plugMaxHeight = 747;
  c.plugHostResize = false;
  return c;
}

// A one-pole coefficient for a time constant of timeSeconds at sampleRate.
double OnePoleCoefficient(double timeSeconds, double sampleRate) { return std::exp(-1.0 / (timeSeconds * sampleRate)); }

}  // namespace

vantor::vantor(const trellis::InstanceInfo& info) : trellis::Plugin(info, MakeConfig()) {
  quillmere::InitVantorParams(*this);
  quillmere::AddVantorRemoteControlPages(*this);
  mHasSidechainBus = MaxNBuses(trellis::ERoute::kInput) > 1;

  mFilter.SetType(EFilterType::kHighPass);
  mFilter.SetFreq(10.0);
  mFilter.SetS(1.0);
  mFilter.SetGain(0.0);
  mFilter.SetSampleRate(44100);

  for (auto* env : {&mInputEnvelope, &mMeterEnvelope}) {
    env->setAttack(0.01);
    env->setRelease(0.6);
    env->setSampleRate(44100.0);
  }

  MakeDefaultPreset(nullptr, 1);
  quillmere::MakeFactoryPresets(*this);
  mLoadedPreset.Set({}, CurrentValues());
  InstallEditor();
}

vantor::~vantor() {
  // The idle timer calls OnIdle on this object: stop it before members go.
  DestroyTimer();
  // A host may destroy the instance with the editor still open; the window
  // and its display thread must go while the instance is still whole.
  CloseWindow();
  CleanupOversampling();
}

void vantor::OnParamChange(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= kNumParams) return;
  // The sound follows the host's modulation on top of the base value.
  const double v = ModulatedValue(paramIdx);
  const int asInt = static_cast<int>(v);
  switch (paramIdx) {
    case kThreshold: mThresholdTarget = v; break;
    case kRatio: {
      // Store the all-in flag before the ratio so that a block reading both
      // never sees "All In" with a stale fixed ratio for long.
      static constexpr double kRatios[] = {4.0, 8.0, 12.0, 20.0, 20.0};
      const bool inRange = asInt >= 0 && asInt <= 4;
      mAllIn = asInt == 4;
      mRatio = inRange ? kRatios[asInt] : 4.0;
      break;
    }
    case kCompensation: mCompensationTarget = v; break;
    case kAttack:
    case kRelease: UpdateCoefficients(); break;
    case kParallel: mParallelTarget = v; break;
    case kHiRes:
      // An offline render keeps HiRes on whatever the parameter says (a state
      // or an A/B switch resends it); the first reset back in real time
      // applies the parameter again.
      if (!GetRenderingOffline()) mHiResRequest = asInt == 1 ? 1 : 0;
      break;
    case kDetectorHPF: mFilterFreqHz = v; break;
    case kSidechain: mSidechainOn = asInt == 1; break;
    case kImpetus: {
      mImpetusTarget = v;
      // 34064.17526964438 is 1.11^100, so the amount runs to exactly 0.5 at 100 %.
      const double amount = std::pow(1.11, v) / 34064.17526964438 * 0.5;
      mImpetusAmount = amount;
      mImpetusGain = 1.0 / (1.0 - amount);
      break;
    }
    case kAutoMakeup: mAutoMakeupOn = asInt == 1; break;
    case kMeter: mMeterMode = asInt; break;
    default: break;
  }
  // These shape the static transfer curve a host may be showing.
  if (paramIdx == kThreshold || paramIdx == kRatio || paramIdx == kCompensation || paramIdx == kAutoMakeup)
    MiniCurvesChanged();
}

void vantor::UpdateCoefficients() {
  const double fs = EffectiveSampleRate();
  mAttackCoef = OnePoleCoefficient(ModulatedValue(kAttack) / 1000000.0, fs);
  mReleaseCoef = OnePoleCoefficient(ModulatedValue(kRelease) / 1000.0, fs);
  mBoostRiseCoef = OnePoleCoefficient(0.00001, fs);
  mBoostFallCoef = OnePoleCoefficient(kBoostFallSeconds, fs);
}

void vantor::InterpolateControls() {
  for (SmoothedControl* c : {&mThreshold, &mCompensation, &mParallel, &mImpetus}) c->step();
}

bool vantor::FilterStepDue(double frequencyHz) {
  if (mFilterStepBlock == HostBlockIndex() && frequencyHz == mFilter.frequencyHz) return false;
  mFilterStepBlock = HostBlockIndex();
  return true;
}

void vantor::ApplyMeterMode(int meterMode) {
  // Gain reduction is shown with instant ballistics; the output level with a
  // short release so peaks stay readable.
  mAppliedMeterMode = meterMode;
  mMeterEnvelope.setAttack(0.01);
  mMeterEnvelope.setRelease(meterMode == 1 ? 0.01 : 0.6);
}

void vantor::OnActivate(bool active) {
  if (!active) return;
  mActivating = true;  // the OnReset that activation runs next is on this thread
  const size_t maxBlock = static_cast<size_t>(std::max(1, GetBlockSize()));
  for (auto& buffer : mBypassOutput) buffer.assign(maxBlock, 0.0);
  SetupOversampling();
  mGainReductionHistory.SetSampleRate(GetSampleRate());
}

void vantor::OnReset() {
  const double fs = GetSampleRate();

  const double controlCoef = std::exp(-1.0 / (fs * 0.001));  // 1 ms glide
  mThreshold.coefficient = mCompensation.coefficient = mParallel.coefficient = mImpetus.coefficient = controlCoef;
  mThreshold.target = mThresholdTarget;
  mCompensation.target = mCompensationTarget;
  mParallel.target = mParallelTarget;
  mImpetus.target = mImpetusTarget;

  mFilter.SetSampleRate(static_cast<long>(fs));
  mFilter.InitializeState();

  const bool hiResParam = GetParam(kHiRes)->Int() == 1;
  bool active = hiResParam;
  mHiResRequested = hiResParam;
  mHiResRequest = -1;
  mHiResSwitching = false;
  mHiResFadingOut = true;
  mRampLength = mRampPosition = 0;

  // Offline rendering turns HiRes on by itself, and the first reset back in
  // real time turns it off again if it was only on for that reason.
  const bool offline = GetRenderingOffline();
  if (offline) {
    if (!mOfflineState) {
      mOfflineState = true;
      if (!hiResParam) {
        active = true;
        mHiResForced = true;
      } else {
        mHiResForced = false;
      }
    } else if (mHiResForced) {
      active = true;
    }
  } else if (mOfflineState && mHiResForced) {
    mOfflineState = false;
    mHiResForced = false;
  } else {
    mOfflineState = false;
  }
  mHiResActive = active;

  const double effectiveRate = fs * (active ? 4.0 : 1.0);
  mInputEnvelope.setSampleRate(effectiveRate);
  mMeterEnvelope.setSampleRate(effectiveRate);
  ApplyMeterMode(mMeterMode);

  mEnvelopeDb = mBoost = mGainReductionDb = 0.0;
  mGainReductionLinear = 1.0;
  mInputLevel = mMeterLevel = 1e-25;
  mChunk.pendingMeterFrames = 0;

  mSidechainFirstChannel = MaxNChannelsForBus(trellis::ERoute::kInput, 0);

  ResetOversampling();

  const int latency = active ? mOversamplerLatency : 0;
  if (mActivating) {
    if (latency != mReportedLatency) {
      SetLatency(latency);
      mReportedLatency = latency;
    }
    mLatencyChangePending.exchange(false);
    mActivating = false;
  } else {
    // A host reset runs on the audio thread, where SetLatency's hand-over to
    // the main thread (a locked queue) must not run: the idle timer reports
    // it, as after a HiRes switch.
    mPendingLatency = latency;
    mLatencyChangePending = latency != mReportedLatency;
  }
  UpdateCoefficients();
}

void vantor::OnIdle() {
  NotifyMiniCurveChanges();
  // Take the flag before the value: a hand-over that lands in between
  // raises the flag again and is read at the next tick, never lost.
  if (mLatencyChangePending.exchange(false)) {
    const int pending = mPendingLatency.load();
    if (pending != mReportedLatency) {
      SetLatency(pending);
      mReportedLatency = pending;
    }
  }
  if (!HasOpenEditor()) return;
  UpdateEditorDisplays();
  UpdatePresetBar();
  mInputSender.TransmitData(*this);
  mMeterSender.TransmitData(*this);
}

