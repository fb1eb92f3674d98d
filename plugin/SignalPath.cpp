// The compressor's audio path: detector, gain computer, makeup, Impetus,
// Parallel, the meter envelopes, and the fade that hides a HiRes switch.
#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/vantor.h"
#include "trellis/DenormalGuard.h"

using namespace quillmere;  // parameter indices

namespace {

constexpr double kDbToLinear = 0.11512925464970228;  // ln(10) / 20
constexpr double kLinearToDb = 8.685889638065037;    // 20 / ln(10)
constexpr double kFilterOffHz = 10.0;                // Detector HPF at its minimum: no filter
constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline double DbToLinear(double db) { return std::exp(db * kDbToLinear); }

// One glide step of a control. A one-pole step can stall one ulp beside its
// target (the product rounds back to the same value), so a value that close
// snaps onto the target: 100 % Parallel is then exactly dry.
inline double Glide(SmoothedControl& control) {
  control.step();
  if (std::fabs(control.current - control.target) < 1e-12) control.current = control.target;
  return control.current;
}

// A NaN or infinite sample must not poison a feedback state (filter,
// envelopes) for good: it reads as silence there.
inline double FiniteOrZero(double x) { return std::fabs(x) < kInfinity ? x : 0.0; }

}  // namespace

void vantor::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  ProcessAudioBlock(inputs, outputs, nFrames, true);
}

void vantor::ProcessWhileBypassed(double** inputs, int nFrames) {
  double* bypassOutputs[2] = {mBypassOutput[0].data(), mBypassOutput[1].data()};
  ProcessAudioBlock(inputs, bypassOutputs, nFrames, false);
}

int vantor::SidechainFirstChannel() const {
  // A mono main input is followed directly by the sidechain port's channels.
  return MainInputChannels() == 1 ? 1 : mSidechainFirstChannel;
}

void vantor::StartHiResSwitchIfRequested() {
  // While the new mode fades in, a request waits for the fade to end.
  if (mHiResRequest < 0 || (mHiResSwitching && !mHiResFadingOut)) return;
  const bool on = mHiResRequest.value.exchange(-1, std::memory_order_relaxed) == 1;
  if (mHiResSwitching) {
    // Turned back while the old mode is still fading out: fade it back in
    // from the same gain (1 - 0.9 q / L equals 0.1 + 0.9 (L - q) / L), so the
    // mode, and with it the latency, never changes.
    if (on == mHiResActive) {
      mHiResFadingOut = false;
      mHiResRequested = on;
      mRampPosition = std::max(0, mRampLength - mRampPosition);
    }
    return;
  }
  if (on == mHiResActive) return;
  mHiResRequested = on;
  mRampPosition = 0;
  mRampLength = static_cast<int>(0.015 * GetSampleRate());
  mHiResSwitching = true;
  mHiResFadingOut = true;
}

void vantor::ProcessAudioBlock(double** inputs, double** outputs, int nFrames, bool sendMeters) {
  trellis::DenormalGuard denormals;
  if (nFrames <= 0) return;
  StartHiResSwitchIfRequested();
  if (mMeterMode != mAppliedMeterMode) ApplyMeterMode(mMeterMode);

  const int nOut = NChannelsConnected(trellis::ERoute::kOutput);
  const bool stereo = nOut >= 2 && MainInputChannels() >= 2;

  if (mHiResActive && mOversampler)
    ProcessOversampledBlock(inputs, outputs, nFrames, nOut);
  else
    ProcessDirectBlock(inputs, outputs, nFrames, nOut);

  if (mHiResSwitching) ApplyHiResFade(outputs, nFrames, nOut);
  if (sendMeters) PushMeters(stereo);
}

void vantor::ApplyHiResFade(double** outputs, int nFrames, int nOut) {
  const int length = mRampLength;
  for (int j = 0; j < nFrames; ++j) {
    const double q = mRampPosition + j;
    const double f = (length > 0 && q / length <= 1.0) ? 0.9 * q / length : 0.9;
    const double gain = mHiResFadingOut ? 1.0 - f : 0.1 + f;
    for (int c = 0; c < nOut && c < 2; ++c) outputs[c][j] *= gain;
  }
  mRampPosition += nFrames;
  if (mRampPosition < length) return;

  if (mHiResFadingOut) {
    // The fade-out has hidden the jump: switch mode, then fade back in.
    mHiResActive = mHiResRequested;
    const double rate = EffectiveSampleRate();
    mInputEnvelope.setSampleRate(rate);
    mMeterEnvelope.setSampleRate(rate);
    UpdateCoefficients();
    // Handed over even when it equals the reported latency: it then cancels
    // a change of an earlier switch that the idle timer has not taken yet.
    mPendingLatency = mHiResActive ? mOversamplerLatency : 0;
    mLatencyChangePending = true;
    mHiResFadingOut = false;
    mRampPosition = 0;
  } else {
    mHiResSwitching = false;
    mRampPosition = 0;
  }
}

void vantor::PushMeters(bool stereo) {
  const int nChans = stereo ? 2 : 1;
  MeterSender::Data message(0, nChans, 0);
  message.Fill(static_cast<float>(mInputLevel));
  mInputSender.PushData(message);
  message.ctrlTag = 1;
  message.Fill(static_cast<float>(mMeterLevel));
  mMeterSender.PushData(message);
}

void vantor::ProcessDirectBlock(double** inputs, double** outputs, int nFrames, int) {
  ProcessDSPBlock(inputs, outputs, nFrames, true, nullptr, nullptr);
}

void vantor::ProcessDSPBlock(double** inputs, double** outputs, int nFrames, bool sidechainFromInputs,
                             double* sidechain0, double* sidechain1) {
  trellis::DenormalGuard denormals;

  const int mainChannels = MainInputChannels();
  const bool stereoIn = mainChannels >= 2;
  const double* mainL = inputs[0];
  const double* mainR = stereoIn ? inputs[1] : inputs[0];
  double* outL = outputs[0];
  double* outR = NChannelsConnected(trellis::ERoute::kOutput) >= 2 ? outputs[1] : nullptr;

  const double* sc0 = nullptr;
  const double* sc1 = nullptr;
  if (sidechainFromInputs) {
    if (MaxNBuses(trellis::ERoute::kInput) > 1) {
      const int s = SidechainFirstChannel();
      const int maxIn = MaxNChannels(trellis::ERoute::kInput);
      const double* a = (s < maxIn && IsChannelConnected(trellis::ERoute::kInput, s)) ? inputs[s] : nullptr;
      const double* b = (s + 1 < maxIn && IsChannelConnected(trellis::ERoute::kInput, s + 1)) ? inputs[s + 1] : nullptr;
      if (a) {
        sc0 = a;
        sc1 = b ? b : a;
      }
    }
  } else if (sidechain0) {
    sc0 = sidechain0;
    sc1 = sidechain1 ? sidechain1 : sidechain0;
  }

  // Per-block reads of everything another thread may change.
  const double ratio = mRatio;
  const bool allIn = mAllIn;
  const double attackCoef = mAttackCoef;
  const double releaseCoef = mReleaseCoef;
  const double boostRiseCoef = mBoostRiseCoef;
  const double boostFallCoef = mBoostFallCoef;
  const double impetusAmount = mImpetusAmount;
  const double impetusGain = mImpetusGain;
  const int meterMode = mMeterMode;
  const bool autoMakeup = mAutoMakeupOn;
  const double filterFreq = mFilterFreqHz;
  mThreshold.target = mThresholdTarget;
  mCompensation.target = mCompensationTarget;
  mParallel.target = mParallelTarget;
  mImpetus.target = mImpetusTarget;

  const bool useSidechain = mSidechainOn && sc0 != nullptr;
  const bool stereoSidechain = sc1 != nullptr && stereoIn;
  const bool writeRight = outR != nullptr && stereoIn;
  const bool filterOn = filterFreq > kFilterOffHz;
  if (filterOn) mFilter.SetFreq(filterFreq);

  const double inAttack = mInputEnvelope.getAttackCoef();
  const double inRelease = mInputEnvelope.getReleaseCoef();
  const double meterAttack = mMeterEnvelope.getAttackCoef();
  const double meterRelease = mMeterEnvelope.getReleaseCoef();
  // Auto makeup divides by (ratio - 1) only when that exceeds 1.
  const double autoMakeupDivisor = ratio - 1.0 > 1.0 ? ratio - 1.0 : 1.0;

  double envelopeDb = mEnvelopeDb;
  double boost = mBoost;
  double gainReductionDb = mGainReductionDb;
  double gainReductionLinear = mGainReductionLinear;
  double inputLevel = mInputLevel;
  double meterLevel = mMeterLevel;

  for (int i = 0; i < nFrames; ++i) {
    const double threshold = Glide(mThreshold);
    const double compensation = Glide(mCompensation);
    const double dryShare = Glide(mParallel) * 0.01;
    Glide(mImpetus);

    const double thresholdLinear = DbToLinear(threshold);
    double makeupDb = compensation;
    if (autoMakeup) {
      const double t = std::fabs(threshold);
      makeupDb = compensation + 0.5 * (t - t / autoMakeupDivisor);
    }
    const double makeupLinear = DbToLinear(makeupDb);

    const double xL = mainL[i];
    const double xR = mainR[i];

    const double inPeak = FiniteOrZero(std::max(std::fabs(xR), std::fabs(xL)));
    inputLevel = inPeak + (inputLevel - inPeak) * (inPeak > inputLevel ? inAttack : inRelease);

    double dL = xL, dR = xR;
    if (useSidechain) {
      dL = sc0[i];
      dR = stereoSidechain ? sc1[i] : sc0[i];
    }
    dL = FiniteOrZero(dL);
    dR = FiniteOrZero(dR);

    double d;
    if (filterOn) {
      if (mFilter.NeedsSmoothing()) mFilter.SmoothParameters();
      if (stereoIn) {
        const double f0 = mFilter.process(0, dL);
        const double f1 = mFilter.process(1, dR);
        d = std::max(std::fabs(f1), std::fabs(f0));
      } else {
        d = std::fabs(mFilter.process(0, dL));
      }
    } else {
      d = stereoIn ? std::max(std::fabs(dR), std::fabs(dL)) : std::fabs(dL);
    }

    // Level above the threshold in dB; a NaN detector sample reads as silence.
    d = d > 0.0 ? d : 0.0;
    d /= thresholdLinear;
    double overDb = 0.0;
    if (d >= 1e-25) {
      overDb = std::log(d) * kLinearToDb;
      if (!(overDb > 0.0)) overDb = 0.0;
    }

    const double previousEnvelope = envelopeDb;
    if (overDb > previousEnvelope) {
      envelopeDb = overDb + (previousEnvelope - overDb) * attackCoef;
    } else {
      envelopeDb = overDb + (previousEnvelope - overDb) * releaseCoef;
    }
    if (overDb - previousEnvelope > 5.0)
      boost = 4.0 + (boost - 4.0) * boostRiseCoef;
    else
      boost *= boostFallCoef;

    const double r = allIn ? 12.0 + boost : ratio;
    gainReductionDb = -envelopeDb * (r - 1.0) / r;
    gainReductionLinear = DbToLinear(gainReductionDb);

    const double gain = gainReductionLinear * makeupLinear;
    double yL = xL * gain;
    double yR = xR * gain;

    if (mImpetus.current > 0.0) {
      yL = impetusGain * yL * (1.0 - std::fabs(impetusAmount * yL));
      yR = impetusGain * yR * (1.0 - std::fabs(impetusAmount * yR));
    }

    const double wetShare = 1.0 - dryShare;
    const double oL = yL * wetShare + xL * dryShare;
    const double oR = yR * wetShare + xR * dryShare;
    outL[i] = oL;
    if (writeRight) outR[i] = oR;

    const double meterInput =
        FiniteOrZero(meterMode == 0 ? std::max(std::fabs(oR), std::fabs(oL)) : gainReductionLinear);
    meterLevel = meterInput + (meterLevel - meterInput) * (meterInput > meterLevel ? meterAttack : meterRelease);
  }

  mEnvelopeDb = envelopeDb;
  mBoost = boost;
  mGainReductionDb = gainReductionDb;
  mGainReductionLinear = gainReductionLinear;
  mInputLevel = inputLevel;
  mMeterLevel = meterLevel;
}
