// The compressor's audio path: detector, gain computer, makeup, Impetus,
// Parallel, the meter envelopes, and the fade that hides a HiRes switch.
//
// The detector and gain stage reads per sample as: glide the controls; follow
// the input meter; rectify (and high-pass) the detector signal; take its level
// above the threshold in dB; smooth that level (attack/release) and step the
// "All In" boost; turn it into gain reduction; apply gain, makeup, Impetus and
// Parallel; follow the output or gain-reduction meter. It runs as a few passes
// over chunks of kChunkFrames frames, so that the independent work (glides,
// rectifying, log, exp, the mix) runs over whole arrays, in kernels built
// for AVX2+FMA where the CPU has it (ChunkKernels.h) and with vector exp/log,
// and only the truly serial parts (the biquad and the envelope recursions)
// remain scalar loops; while no control moves, the glides are not stepped
// at all. The passes keep the per-sample order of operations
// except where a comment gives the formula they use instead, so the result
// differs from the per-sample reading only by rounding (far below 1e-12).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "plugin/vantor.h"
#include "trellis/DenormalGuard.h"

using namespace quillmere;  // parameter indices

namespace {

constexpr double kDbToLinear = 0.11512925464970228;  // ln(10) / 20
constexpr double kFilterOffHz = 10.0;                // Detector HPF at its minimum: no filter

// An envelope (never negative) below this many dB throughout a chunk needs
// no exponential: exp of an argument under 1.2e-17 in magnitude rounds to
// exactly 1.
constexpr double kNegligibleDb = 1e-16;

inline double DbToLinear(double db) { return std::exp(db * kDbToLinear); }

// The gain reduction in dB as the gainReduction pass computes it for a frame
// (ChunkKernels.h), from that frame's envelope and, for "All In", boost.
inline double GainReductionDb(bool allIn, double ratio, double envelopeDb, double boost) {
  const double r = allIn ? 12.0 + boost : ratio;
  return -envelopeDb * (r - 1.0) / r;
}

// No sample of [a, a + n) is also one of [b, b + n).
bool Apart(const double* a, const double* b, int n) {
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  const std::uintptr_t bytes = static_cast<std::uintptr_t>(n) * sizeof(double);
  return x + bytes <= y || y + bytes <= x;
}

// A control's glide over a chunk, in which its target and coefficient c stay
// put: after i + 1 one-pole steps it is target + (current - target) c^(i+1),
// so with the powers of c at hand the chunk is one pass that vectorises rather
// than a recursion. It rounds differently from stepping, by an ulp or two of
// the distance. A one-pole step can stall one ulp beside its target, so a
// value within 1e-12 of it snaps onto it: 100 % Parallel is then exactly dry.
void GlideOverChunk(SmoothedControl& control, const double* powers, double* __restrict out, int n) {
  const double target = control.target;
  if (control.snap) {
    std::fill_n(out, n, target);
  } else {
    const double distance = control.current - target;
    for (int i = 0; i < n; ++i) {
      const double value = target + distance * powers[i];
      out[i] = std::fabs(value - target) < 1e-12 ? target : value;
    }
  }
  control.current = out[n - 1];
}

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
  if (mMeterMode != mAppliedMeterMode) {
    CatchUpMeterLevel();  // the frames still pending follow the ballistics they were made with
    ApplyMeterMode(mMeterMode);
  }

  const int nOut = NChannelsConnected(trellis::ERoute::kOutput);
  const bool stereo = nOut >= 2 && MainInputChannels() >= 2;

  if (mHiResActive && mOversampler)
    ProcessOversampledBlock(inputs, outputs, nFrames, nOut);
  else
    ProcessDirectBlock(inputs, outputs, nFrames, nOut);

  if (mHiResSwitching) ApplyHiResFade(outputs, nFrames, nOut);
  if (sendMeters && EndsHostBlock()) PushMeters(stereo);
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
    CatchUpMeterLevel();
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

// The lower meter shows its level before the frames still pending (at most
// one chunk, kChunkFrames), which it follows early in the next call.
void vantor::PushMeters(bool stereo) {
  const int nChans = stereo ? 2 : 1;
  mInputSender.PushLevel(0, nChans, static_cast<float>(mInputLevel));
  mMeterSender.PushLevel(1, nChans, static_cast<float>(mMeterLevel));
}

int vantor::MeterLevels(float* levels, int capacity) const noexcept {
  // Both channels of a meter show one level, as PushMeters sends it.
  const int nChans = MainInputChannels() == 1 ? 1 : 2;
  int n = 0;
  for (double level : {mInputLevel, mMeterLevel})
    for (int c = 0; c < nChans && n < capacity; ++c) levels[n++] = static_cast<float>(level);
  return n;
}

void vantor::ProcessDirectBlock(double** inputs, double** outputs, int nFrames, int) {
  ProcessDSPBlock(inputs, outputs, nFrames, true, nullptr, nullptr);
}

// What one call of the detector and gain stage reads once: the buffers and
// the settings another thread may change.
struct vantor::DetectorSettings {
  const double* mainL;
  const double* mainR;  // mainL when the input is mono
  const double* detectL;  // main input or sidechain
  const double* detectR;
  double* outL;
  double* outR;  // null when the right output is not written
  bool stereoIn;
  bool filterOn;
  bool autoMakeup;
  bool allIn;
  int meterMode;
  double ratio;
  double autoMakeupDivisor;
  quillmere::chunk::EnvelopeCoefficients envelopeCoefficients;
  quillmere::chunk::MixSettings mix;  // its impetus flag is set per chunk
};

void vantor::ProcessDSPBlock(double** inputs, double** outputs, int nFrames, bool sidechainFromInputs,
                             double* sidechain0, double* sidechain1) {
  trellis::DenormalGuard denormals;

  const int mainChannels = MainInputChannels();
  DetectorSettings s;
  s.stereoIn = mainChannels >= 2;
  s.mainL = inputs[0];
  s.mainR = s.stereoIn ? inputs[1] : inputs[0];
  s.outL = outputs[0];
  double* outR = NChannelsConnected(trellis::ERoute::kOutput) >= 2 ? outputs[1] : nullptr;
  s.outR = s.stereoIn ? outR : nullptr;

  const double* sc0 = nullptr;
  const double* sc1 = nullptr;
  if (sidechainFromInputs) {
    if (mHasSidechainBus) {
      const int first = SidechainFirstChannel();
      const int maxIn = MaxNChannels(trellis::ERoute::kInput);
      const double* a =
          (first < maxIn && IsChannelConnected(trellis::ERoute::kInput, first)) ? inputs[first] : nullptr;
      const double* b =
          (first + 1 < maxIn && IsChannelConnected(trellis::ERoute::kInput, first + 1)) ? inputs[first + 1] : nullptr;
      if (a) {
        sc0 = a;
        sc1 = b ? b : a;
      }
    }
  } else if (sidechain0) {
    sc0 = sidechain0;
    sc1 = sidechain1 ? sidechain1 : sidechain0;
  }
  const bool useSidechain = mSidechainOn && sc0 != nullptr;
  const bool stereoSidechain = sc1 != nullptr && s.stereoIn;
  s.detectL = useSidechain ? sc0 : s.mainL;
  s.detectR = useSidechain ? (stereoSidechain ? sc1 : sc0) : s.mainR;

  // Per-block reads of everything another thread may change.
  s.ratio = mRatio;
  s.allIn = mAllIn;
  s.envelopeCoefficients.attack = mAttackCoef;
  s.envelopeCoefficients.release = mReleaseCoef;
  s.envelopeCoefficients.boostRise = mBoostRiseCoef;
  s.envelopeCoefficients.boostFall = mBoostFallCoef;
  s.mix.impetus = false;
  s.mix.impetusAmount = mImpetusAmount;
  s.mix.impetusGain = mImpetusGain;
  // The saturator k y (1 - a|y|) peaks at |y| = 1 / (2a) and folds over
  // beyond it; louder samples are held at the peak.
  s.mix.impetusLimit = 0.5 / s.mix.impetusAmount;
  s.meterMode = mMeterMode;
  s.autoMakeup = mAutoMakeupOn;
  const double filterFreq = mFilterFreqHz;
  mThreshold.target = mThresholdTarget;
  mCompensation.target = mCompensationTarget;
  mParallel.target = mParallelTarget;
  mImpetus.target = mImpetusTarget;

  s.filterOn = filterFreq > kFilterOffHz;
  // One glide step of the filter's cutoff per host block.
  if (s.filterOn && !mFilterStepTaken && FilterStepDue(filterFreq)) mFilter.SetFreq(filterFreq);

  s.envelopeCoefficients.inAttack = mInputEnvelope.getAttackCoef();
  s.envelopeCoefficients.inRelease = mInputEnvelope.getReleaseCoef();
  s.envelopeCoefficients.meterAttack = mMeterEnvelope.getAttackCoef();
  s.envelopeCoefficients.meterRelease = mMeterEnvelope.getReleaseCoef();
  // Auto makeup divides by (ratio - 1) only when that exceeds 1.
  s.autoMakeupDivisor = s.ratio - 1.0 > 1.0 ? s.ratio - 1.0 : 1.0;

  // The last chunk's frames stay pending for the lower meter: the next
  // call's first chunk follows them in the envelope loop (FollowEnvelopes).
  for (int first = 0; first < nFrames; first += kChunkFrames)
    ProcessChunk(s, first, std::min(kChunkFrames, nFrames - first));
}

void vantor::ProcessChunk(const DetectorSettings& s, int first, int n) {
  GlideControls(s, n);
  const bool belowThreshold = MeasureLevelAboveThreshold(s, first, n);
  if (belowThreshold && mEnvelopeDb < kNegligibleDb) {
    // Nothing the output depends on moves: only the meters are followed.
    FollowQuietChunk(s, n);
  } else {
    if (belowThreshold) std::fill_n(mChunk.overDb, n, 0.0);
    FollowEnvelopes(s, n);
    ComputeGain(s, n);
  }
  ApplyGain(s, first, n);
}

// The threshold in dB, makeup as a linear gain, the dry share and the
// Impetus glide, per frame. Once every control has reached its target they
// are constants of the chunk (a glide step would return the target exactly).
void vantor::GlideControls(const DetectorSettings& s, int n) {
  ChunkScratch& c = mChunk;
  auto makeupDb = [&](double threshold, double compensation) {
    if (!s.autoMakeup) return compensation;
    const double t = std::fabs(threshold);
    return compensation + 0.5 * (t - t / s.autoMakeupDivisor);
  };
  const bool settled = mThreshold.current == mThreshold.target && mCompensation.current == mCompensation.target &&
                       mParallel.current == mParallel.target && mImpetus.current == mImpetus.target;
  if (settled) {
    // The arrays keep the constants from one chunk to the next: they are
    // filled again only when a value differs from the last fill.
    const double makeup = makeupDb(mThreshold.current, mCompensation.current);
    const ChunkScratch::Constants constants{mThreshold.current, makeup, mParallel.current, mImpetus.current};
    if (c.holdsConstants && c.constants == constants) return;
    std::fill_n(c.thresholdDb, kChunkFrames, constants.thresholdDb);
    std::fill_n(c.makeupLinear, kChunkFrames, DbToLinear(constants.makeupDb));
    std::fill_n(c.dryShare, kChunkFrames, constants.parallel * 0.01);
    std::fill_n(c.impetus, kChunkFrames, constants.impetus);
    // Any level below this is below the threshold by far more than the
    // rounding of 20 log10(level) - T.
    c.certainlyBelowThreshold = DbToLinear(constants.thresholdDb) * (1.0 - 1e-9);
    c.constants = constants;
    c.holdsConstants = true;
    return;
  }
  c.holdsConstants = false;
  GlideOverChunk(mThreshold, GlidePowers(mThreshold.coefficient), c.thresholdDb, n);
  GlideOverChunk(mCompensation, GlidePowers(mCompensation.coefficient), c.makeupLinear, n);
  for (int i = 0; i < n; ++i) c.makeupLinear[i] = makeupDb(c.thresholdDb[i], c.makeupLinear[i]) * kDbToLinear;
  mVectorMath->exp(c.makeupLinear, c.makeupLinear, n);
  GlideOverChunk(mParallel, GlidePowers(mParallel.coefficient), c.dryShare, n);
  for (int i = 0; i < n; ++i) c.dryShare[i] *= 0.01;
  GlideOverChunk(mImpetus, GlidePowers(mImpetus.coefficient), c.impetus, n);
}

// c, c^2, ... c^kChunkFrames for a glide's coefficient c, made again only when
// the coefficient changes (with the sample rate).
const double* vantor::GlidePowers(double coefficient) {
  ChunkScratch& c = mChunk;
  if (c.glideCoefficient != coefficient) {
    double power = 1.0;
    for (double& p : c.glidePowers) p = power *= coefficient;
    c.glideCoefficient = coefficient;
  }
  return c.glidePowers;
}

// Input meter peak, the detector's peak d (through the high-pass when it is
// on), and the level above the threshold T in dB (ChunkKernels.h); true,
// with overDb left unwritten, when the chunk is wholly below the threshold.
bool vantor::MeasureLevelAboveThreshold(const DetectorSettings& s, int first, int n) {
  ChunkScratch& c = mChunk;
  const quillmere::chunk::Kernels& k = *mChunkKernels;
  const double* xL = s.mainL + first;
  const double* xR = s.mainR + first;
  const double* dL = s.detectL + first;
  const double* dR = s.stereoIn ? s.detectR + first : dL;
  if (s.filterOn) {
    k.rectifyForFilter(xL, xR, dL, dR, c.inputPeak, c.detectorL, c.detectorR, n);
    FilterDetector(s, n);
  } else {
    k.rectify(xL, xR, dL, dR, c.inputPeak, c.level, n);
  }
  // A chunk wholly below the (settled) threshold needs no logarithm.
  if (c.holdsConstants && !k.anyAtLeast(c.level, c.certainlyBelowThreshold, n)) return true;
  // Silence (a level of 0) takes its logarithm as well: whatever that gives,
  // levelAboveThreshold reads such a frame as below the threshold.
  mVectorMath->log(c.level, c.logLevel, n);
  k.levelAboveThreshold(c.level, c.logLevel, c.thresholdDb, c.overDb, n);
  return false;
}

// The detector high-pass, a direct-form-I biquad per channel, into level[]:
// the louder channel's magnitude,
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2,
// filtered in place (the raw detector samples are not needed again). The
// state stays in locals for the chunk, both channels in one loop so their
// recursions overlap. While the cutoff still glides, the coefficients change
// from sample to sample (a smoothing step before each sample that needs one).
void vantor::FilterDetector(const DetectorSettings& s, int n) {
  ChunkScratch& c = mChunk;
  rbjfilter::PastInputs in0 = mFilter.pastInputs[0], in1 = mFilter.pastInputs[1];
  rbjfilter::PastOutputs out0 = mFilter.pastOutputs[0], out1 = mFilter.pastOutputs[1];
  auto run = [&](auto stereo, auto gliding) {
    double b0 = mFilter.b0, b1 = mFilter.b1, b2 = mFilter.b2, a1 = mFilter.a1, a2 = mFilter.a2;
    auto step = [&](rbjfilter::PastInputs& in, rbjfilter::PastOutputs& out, double& x) {
      const double y = b0 * x + b1 * in.x1 + b2 * in.x2 - a1 * out.y1 - a2 * out.y2;
      in.x2 = in.x1;
      in.x1 = x;
      out.y2 = out.y1;
      out.y1 = y;
      x = y;
    };
    for (int i = 0; i < n; ++i) {
      if constexpr (gliding) {
        if (mFilter.NeedsSmoothing()) {
          mFilter.SmoothParameters();
          b0 = mFilter.b0, b1 = mFilter.b1, b2 = mFilter.b2, a1 = mFilter.a1, a2 = mFilter.a2;
        }
      }
      step(in0, out0, c.detectorL[i]);
      if constexpr (stereo) step(in1, out1, c.detectorR[i]);
    }
  };
  const bool gliding = mFilter.NeedsSmoothing();
  if (s.stereoIn) {
    gliding ? run(std::true_type{}, std::true_type{}) : run(std::true_type{}, std::false_type{});
    mChunkKernels->louderMagnitude(c.detectorL, c.detectorR, c.level, n);
  } else {
    gliding ? run(std::false_type{}, std::true_type{}) : run(std::false_type{}, std::false_type{});
    mChunkKernels->louderMagnitude(c.detectorL, c.detectorL, c.level, n);
  }
  mFilter.pastInputs[0] = in0;
  mFilter.pastInputs[1] = in1;
  mFilter.pastOutputs[0] = out0;
  mFilter.pastOutputs[1] = out1;
}

// The serial part: the input meter's envelope, the level envelope in dB and
// the "All In" boost (ChunkKernels.h). The lower meter's envelope of the
// previous chunk runs in the same loop, so the latencies overlap.
void vantor::FollowEnvelopes(const DetectorSettings& s, int n) {
  ChunkScratch& c = mChunk;
  quillmere::chunk::EnvelopeState state{mInputLevel, mEnvelopeDb, mBoost, mMeterLevel};
  // The block's peaks for the level history (OnHostBlockEnd) rise in the same loop.
  mChunkKernels->followEnvelopes(s.envelopeCoefficients, state, c.inputPeak, c.overDb, c.envelopeDb, c.boost, n,
                                 c.meterInput, c.pendingMeterFrames, &mBlockPeaks, c.level, c.pendingOutputPeak);
  c.pendingMeterFrames = 0;
  mInputLevel = state.inputLevel;
  mEnvelopeDb = state.envelopeDb;
  mBoost = state.boost;
  mMeterLevel = state.meterLevel;
}

// A chunk below the settled threshold with a negligible envelope: the
// envelope and the boost only fall (ChunkKernels.h), the gain stays 1, and
// the gain reduction in dB is needed for the last frame only.
void vantor::FollowQuietChunk(const DetectorSettings& s, int n) {
  ChunkScratch& c = mChunk;
  quillmere::chunk::EnvelopeState state{mInputLevel, mEnvelopeDb, mBoost, mMeterLevel};
  mChunkKernels->followQuietEnvelopes(s.envelopeCoefficients, state, c.inputPeak, n, c.meterInput,
                                      c.pendingMeterFrames, mBlockPeaks, c.level, c.pendingOutputPeak);
  c.pendingMeterFrames = 0;
  mInputLevel = state.inputLevel;
  mEnvelopeDb = state.envelopeDb;
  mBoost = state.boost;
  mMeterLevel = state.meterLevel;
  std::fill_n(c.gainReductionLinear, n, 1.0);
  mGainReductionDb = GainReductionDb(s.allIn, s.ratio, state.envelopeDb, state.boost);
  mGainReductionLinear = 1.0;
}

// Gain reduction g = -envelope x (R - 1) / R in dB, R the ratio (12 + boost
// for "All In"), and as a linear gain; a negligible envelope throughout
// needs no exponential.
void vantor::ComputeGain(const DetectorSettings& s, int n) {
  ChunkScratch& c = mChunk;
  const quillmere::chunk::Kernels& k = *mChunkKernels;
  // Only the last frame's reduction in dB is kept, so the pass writes only
  // the exponents; the last one in dB is what the pass computes for it.
  k.gainReduction(c.envelopeDb, s.allIn ? c.boost : nullptr, s.ratio, nullptr, c.gainReductionLinear, n);
  if (k.anyAtLeast(c.envelopeDb, kNegligibleDb, n))
    mVectorMath->exp(c.gainReductionLinear, c.gainReductionLinear, n);
  else
    std::fill_n(c.gainReductionLinear, n, 1.0);
  mGainReductionDb = GainReductionDb(s.allIn, s.ratio, c.envelopeDb[n - 1], c.boost[n - 1]);
  mGainReductionLinear = c.gainReductionLinear[n - 1];
}

// Gain, makeup, Impetus and Parallel into the outputs (ChunkKernels.h). A
// mono input has xR = xL, so its right side equals the left and is not
// computed; the outputs are also kept for the output meter.
void vantor::ApplyGain(const DetectorSettings& s, int first, int n) {
  ChunkScratch& c = mChunk;
  const quillmere::chunk::Kernels& k = *mChunkKernels;
  // The saturator is on wherever the Impetus glide is above 0.
  quillmere::chunk::MixSettings mix = s.mix;
  mix.impetus = c.holdsConstants ? c.constants.impetus > 0.0 : k.anyAbove(c.impetus, 0.0, n);
  const double* xL = s.mainL + first;
  const double* xR = s.stereoIn ? s.mainR + first : nullptr;
  // The mix writes the host's outputs directly when they share no sample
  // with its inputs (the detector's have been read by now), else scratch
  // that is then copied over: a host may process in place.
  double* outL = s.outL + first;
  double* outR = s.stereoIn && s.outR ? s.outR + first : nullptr;
  bool direct = Apart(outL, xL, n);
  if (xR) direct = direct && Apart(outL, xR, n);
  if (xR && outR) direct = direct && Apart(outR, xL, n) && Apart(outR, xR, n) && Apart(outR, outL, n);
  double* mixL = direct ? outL : c.outL;
  double* mixR = xR ? (direct && outR ? outR : c.outR) : nullptr;
  // What the lower meter follows: the louder output (a NaN reads as 0), or
  // the gain reduction without makeup; the level history takes the output's
  // peak from the same frames.
  double* outputPeak = s.meterMode == 0 ? c.meterInput : c.outputPeak;
  k.mix(mix, xL, xR, c.gainReductionLinear, c.makeupLinear, c.dryShare, c.impetus, mixL, mixR, outputPeak, n);
  if (mixL != outL) std::copy_n(mixL, n, outL);
  if (outR && mixR != outR) std::copy_n(mixR, n, outR);
  if (s.meterMode != 0) std::copy_n(c.gainReductionLinear, n, c.meterInput);
  c.pendingOutputPeak = outputPeak;
  c.pendingMeterFrames = n;
}

// The lower meter's envelope over the frames still pending, on their own:
// before its ballistics change.
void vantor::CatchUpMeterLevel() {
  ChunkScratch& c = mChunk;
  quillmere::chunk::EnvelopeCoefficients k{};
  k.meterAttack = mMeterEnvelope.getAttackCoef();
  k.meterRelease = mMeterEnvelope.getReleaseCoef();
  quillmere::chunk::EnvelopeState state{mInputLevel, mEnvelopeDb, mBoost, mMeterLevel};
  mChunkKernels->followEnvelopes(k, state, nullptr, nullptr, nullptr, nullptr, 0, c.meterInput,
                                 c.pendingMeterFrames, &mBlockPeaks, nullptr, c.pendingOutputPeak);
  c.pendingMeterFrames = 0;
  mMeterLevel = state.meterLevel;
}
