// The built plug-in against a plain per-sample model of its signal path: one
// long, varied program (drums, noise, sweeps, silence, full-scale squares, a
// NaN and an infinity) with every parameter automated, HiRes switches
// included, at random block sizes from 1 to 4096, in every channel layout,
// with 32- and 64-bit buffers. The model is the algorithm read sample by
// sample, with std::exp and std::log; the plug-in computes the same in block
// passes with vector math, so the two agree to rounding: within 1e-12.
//
// The model uses the plug-in's own converters for HiRes (quillmere::Oversampler)
// and its biquad's coefficient computation; the detector and gain stage, the
// glides, the parameter reactions and the HiRes fade are written out here.
// Events apply at their own sample, as the process loop does: the model runs
// the block in pieces that end where an event lands. The detector filter's
// cutoff takes one glide step per host block, and one where an event moves it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "plugin/Oversampler.h"
#include "plugin/dsp/rbjfilter.h"
#include "tests/plugin/VantorFixture.h"
#include "trellis/DenormalGuard.h"

namespace vantorTest {
namespace {

constexpr double kDbToLinear = 0.11512925464970228;  // ln(10) / 20
constexpr double kLinearToDb = 8.685889638065037;    // 20 / ln(10)
constexpr int kMaxFrames = 4096;
constexpr int kParams = int(kNumParams);

struct ParamRange {
  double min, max;
  bool continuous;
};
constexpr ParamRange kRanges[kNumParams] = {
    {-60, 0, true}, {0, 4, false},  {-20, 20, true}, {5, 2000, true}, {1, 1000, true}, {0, 100, true},
    {0, 1, false},  {10, 200, true}, {0, 1, false},   {0, 100, true},  {0, 1, false},   {0, 1, false},
};

// The host's value as the plug-in stores it: continuous parameters arrive
// normalised and map linearly onto their range; switches arrive as indices.
double RealValue(int id, double hostValue) {
  const ParamRange& r = kRanges[id];
  const double v = r.continuous ? r.min + (r.max - r.min) * hostValue : std::round(hostValue);
  return std::clamp(v, r.min, r.max);
}

double OnePole(double seconds, double rate) { return std::exp(-1.0 / (seconds * rate)); }
double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

struct Layout {
  const char* name;
  int configIndex;
  std::vector<uint32_t> inputPorts;
  uint32_t outputChannels;
};

// The compressor, one sample at a time.
class ReferenceCompressor {
 public:
  ReferenceCompressor(const Layout& layout, double sampleRate) : mLayout(layout), mRate(sampleRate) {
    mFilter.SetType(kHighPass);
    mFilter.SetFreq(10.0);
    mFilter.SetS(1.0);
    mFilter.SetGain(0.0);
    mFilter.SetSampleRate(44100);
    for (int i = 0; i < kParams; ++i) mParams[i] = kDefaults[i];
    mTotalInputs = 0;
    for (uint32_t n : layout.inputPorts) mTotalInputs += int(n);
    mMainChannels = std::min<int>(int(layout.inputPorts[0]), 2);
  }

  static constexpr double kDefaults[kNumParams] = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};

  void SetParam(int id, double hostValue) {
    mParams[id] = RealValue(id, hostValue);
    OnParamChange(id);
  }

  void Activate() {
    for (int i = 0; i < kParams; ++i) OnParamChange(i);
    Reset();
  }

  // A new host block: its first piece takes the filter's glide step.
  void BeginBlock() { mFilterStepped = false; }

  // One piece of a block. inputs: every input channel in port order;
  // outputs: the output channels.
  void Process(std::vector<const double*> inputs, std::vector<double*> outputs, int n) {
    trellis::DenormalGuard denormals;
    StartHiResSwitchIfRequested();
    if (mHiResActive)
      ProcessOversampled(inputs, outputs, n);
    else
      ProcessStage(inputs[0], MainRight(inputs), SidechainOf(inputs, 0), SidechainOf(inputs, 1), outputs, n);
    if (mSwitching) ApplyFade(outputs, n);
  }

 private:
  const double* MainRight(const std::vector<const double*>& in) const { return mMainChannels >= 2 ? in[1] : in[0]; }
  int SidechainFirst() const { return mMainChannels == 1 ? 1 : 2; }
  // Sidechain channel 0 or 1 of this layout, null when absent; a lone second
  // channel is no sidechain, a lone first one serves both sides.
  const double* SidechainOf(const std::vector<const double*>& in, int which) const {
    const int s = SidechainFirst();
    if (s >= mTotalInputs) return nullptr;
    if (which == 1 && s + 1 < mTotalInputs) return in[s + 1];
    return in[s];
  }

  void OnParamChange(int id) {
    const double v = mParams[id];
    const int asInt = int(v);
    switch (id) {
      case kThreshold: mThreshold.target = v; break;
      case kRatio: {
        static constexpr double kRatios[] = {4.0, 8.0, 12.0, 20.0, 20.0};
        mAllIn = asInt == 4;
        mRatio = asInt >= 0 && asInt <= 4 ? kRatios[asInt] : 4.0;
        break;
      }
      case kCompensation: mCompensation.target = v; break;
      case kAttack:
      case kRelease: UpdateCoefficients(); break;
      case kParallel: mParallel.target = v; break;
      case kHiRes: mHiResRequest = asInt == 1 ? 1 : 0; break;
      case kDetectorHPF: mFilterFreq = v; break;
      case kSidechain: mSidechainOn = asInt == 1; break;
      case kImpetus:
        mImpetus.target = v;
        mImpetusAmount = std::pow(1.11, v) / 34064.17526964438 * 0.5;
        mImpetusGain = 1.0 / (1.0 - mImpetusAmount);
        break;
      case kAutoMakeup: mAutoMakeup = asInt == 1; break;
      default: break;  // Meter: meters only
    }
  }

  double EffectiveRate() const { return mRate * (mHiResActive ? 4.0 : 1.0); }

  void UpdateCoefficients() {
    const double fs = EffectiveRate();
    mAttackCoef = OnePole(mParams[kAttack] / 1000000.0, fs);
    mReleaseCoef = OnePole(mParams[kRelease] / 1000.0, fs);
    mBoostRiseCoef = OnePole(0.00001, fs);
    mBoostFallCoef = OnePole(0.5, fs);
  }

  void Reset() {
    const double controlCoef = std::exp(-1.0 / (mRate * 0.001));
    for (Control* c : {&mThreshold, &mCompensation, &mParallel, &mImpetus}) c->coefficient = controlCoef;
    mFilter.SetSampleRate(long(mRate));
    mFilter.InitializeState();
    mHiResActive = mHiResRequested = int(mParams[kHiRes]) == 1;
    mHiResRequest = -1;
    mSwitching = false;
    mFadingOut = true;
    mRampLength = mRampPosition = 0;
    mEnvelopeDb = mBoost = 0.0;
    for (auto& o : mOversamplers) {
      o = std::make_unique<quillmere::Oversampler<2>>(4, 2, std::max(1024, kMaxFrames), mRate);
      o->BuildResamplers();
    }
    UpdateCoefficients();
  }

  // A request waits while the new mode fades in; one that turns back during
  // the fade-out fades the old mode back in from the same gain.
  void StartHiResSwitchIfRequested() {
    const int request = mHiResRequest;
    if (request < 0 || (mSwitching && !mFadingOut)) return;
    mHiResRequest = -1;
    const bool on = request == 1;
    if (mSwitching) {
      if (on == mHiResActive) {
        mFadingOut = false;
        mHiResRequested = on;
        mRampPosition = std::max(0, mRampLength - mRampPosition);
      }
      return;
    }
    if (on == mHiResActive) return;
    mHiResRequested = on;
    mRampPosition = 0;
    mRampLength = int(0.015 * mRate);
    mSwitching = true;
    mFadingOut = true;
  }

  // The fade that hides a switch: the output gain falls linearly to 0.1 over
  // 15 ms, the mode changes, and it rises back over the next 15 ms.
  void ApplyFade(std::vector<double*>& outputs, int n) {
    for (int j = 0; j < n; ++j) {
      const double q = mRampPosition + j;
      const double f = (mRampLength > 0 && q / mRampLength <= 1.0) ? 0.9 * q / mRampLength : 0.9;
      const double gain = mFadingOut ? 1.0 - f : 0.1 + f;
      for (size_t c = 0; c < outputs.size() && c < 2; ++c) outputs[c][j] *= gain;
    }
    mRampPosition += n;
    if (mRampPosition < mRampLength) return;
    if (mFadingOut) {
      mHiResActive = mHiResRequested;
      UpdateCoefficients();
      mFadingOut = false;
    } else {
      mSwitching = false;
    }
    mRampPosition = 0;
  }

  void ProcessOversampled(std::vector<const double*>& inputs, std::vector<double*>& outputs, int n) {
    const int channels = std::min(2, mMainChannels);
    int g = 0;
    for (int c = 0; c < channels; ++c) g = mOversamplers[0]->Upsample(c, inputs[c], n, mUp[c].data());
    const double* sc[2] = {nullptr, nullptr};
    const int s = SidechainFirst();
    const bool hasA = s < mTotalInputs, hasB = s + 1 < mTotalInputs;
    if (hasA) {
      mOversamplers[1]->Upsample(0, inputs[s], n, mUpSidechain[0].data());
      sc[0] = mUpSidechain[0].data();
    }
    if (hasB) {
      mOversamplers[1]->Upsample(1, inputs[s + 1], n, mUpSidechain[1].data());
      sc[1] = mUpSidechain[1].data();
    }
    if (!hasA) sc[0] = sc[1] = nullptr;
    if (!sc[1]) sc[1] = sc[0];
    std::vector<double*> up = {mUp[0].data(), mUp[1].data()};
    if (outputs.size() < 2) up.resize(1);
    if (g > 0) ProcessStage(mUp[0].data(), mMainChannels >= 2 ? mUp[1].data() : mUp[0].data(), sc[0], sc[1], up, g);
    for (int c = 0; c < channels; ++c) mOversamplers[0]->Downsample(c, mUp[c].data(), g, outputs[c], n);
  }

  struct Control {
    double coefficient = 0.999, current = 0.0, target = 0.0;
    double Step() {
      current = target + (current - target) * coefficient;
      if (std::fabs(current - target) < 1e-12) current = target;
      return current;
    }
  };

  // The detector and gain stage at whatever rate the buffers carry.
  void ProcessStage(const double* mainL, const double* mainR, const double* sc0, const double* sc1,
                    std::vector<double*>& outputs, int n) {
    const bool stereoIn = mMainChannels >= 2;
    double* outL = outputs[0];
    double* outR = outputs.size() >= 2 && stereoIn ? outputs[1] : nullptr;
    const bool useSidechain = mSidechainOn && sc0;
    const bool stereoSidechain = sc1 && stereoIn;
    const bool filterOn = mFilterFreq > 10.0;
    if (filterOn && (!mFilterStepped || mFilterFreq != mFilter.frequencyHz)) {
      mFilter.SetFreq(mFilterFreq);
      mFilterStepped = true;
    }
    const double divisor = mRatio - 1.0 > 1.0 ? mRatio - 1.0 : 1.0;
    const double limit = 0.5 / mImpetusAmount;

    for (int i = 0; i < n; ++i) {
      const double threshold = mThreshold.Step();
      const double compensation = mCompensation.Step();
      const double dry = mParallel.Step() * 0.01;
      const double impetus = mImpetus.Step();
      const double thresholdLinear = std::exp(threshold * kDbToLinear);
      double makeupDb = compensation;
      if (mAutoMakeup) makeupDb = compensation + 0.5 * (std::fabs(threshold) - std::fabs(threshold) / divisor);
      const double makeupLinear = std::exp(makeupDb * kDbToLinear);

      const double xL = mainL[i], xR = mainR[i];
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

      d = d > 0.0 ? d : 0.0;
      d /= thresholdLinear;
      double over = 0.0;
      if (d >= 1e-25) {
        over = std::log(d) * kLinearToDb;
        if (!(over > 0.0)) over = 0.0;
      }

      const double previous = mEnvelopeDb;
      mEnvelopeDb = over + (previous - over) * (over > previous ? mAttackCoef : mReleaseCoef);
      if (over - previous > 5.0)
        mBoost = 4.0 + (mBoost - 4.0) * mBoostRiseCoef;
      else
        mBoost *= mBoostFallCoef;

      const double r = mAllIn ? 12.0 + mBoost : mRatio;
      const double gainReduction = std::exp(-mEnvelopeDb * (r - 1.0) / r * kDbToLinear);
      const double gain = gainReduction * makeupLinear;
      double yL = xL * gain, yR = xR * gain;
      if (impetus > 0.0) {
        // Held at the saturator's peak, 1 / (2a), so it never folds over.
        auto saturate = [&](double y) {
          if (y > limit) y = limit;
          else if (y < -limit) y = -limit;
          return mImpetusGain * y * (1.0 - std::fabs(mImpetusAmount * y));
        };
        yL = saturate(yL);
        yR = saturate(yR);
      }
      outL[i] = yL * (1.0 - dry) + xL * dry;
      if (outR) outR[i] = yR * (1.0 - dry) + xR * dry;
    }
  }

  const Layout mLayout;
  const double mRate;
  int mTotalInputs = 0;
  int mMainChannels = 0;
  double mParams[kNumParams] = {};

  Control mThreshold, mCompensation, mParallel, mImpetus;
  double mRatio = 4.0;
  bool mAllIn = false;
  double mAttackCoef = 0, mReleaseCoef = 0, mBoostRiseCoef = 0, mBoostFallCoef = 0;
  double mImpetusAmount = 0, mImpetusGain = 1;
  bool mSidechainOn = false, mAutoMakeup = false;
  rbjfilter mFilter;
  double mFilterFreq = 10.0;
  bool mFilterStepped = false;
  double mEnvelopeDb = 0, mBoost = 0;

  int mHiResRequest = -1;
  bool mHiResActive = false, mHiResRequested = false, mSwitching = false, mFadingOut = true;
  int mRampLength = 0, mRampPosition = 0;
  std::unique_ptr<quillmere::Oversampler<2>> mOversamplers[2];  // main, sidechain
  std::vector<double> mUp[2] = {std::vector<double>(4 * kMaxFrames), std::vector<double>(4 * kMaxFrames)};
  std::vector<double> mUpSidechain[2] = {std::vector<double>(4 * kMaxFrames), std::vector<double>(4 * kMaxFrames)};
};

// A deterministic program of one channel: drum loops, noise bursts, sine
// sweeps, silence and full-scale squares in segments of 0.2 to 1.2 s, all
// within +-1. `voice` varies the material between channels.
std::vector<double> MakeProgram(int frames, double rate, uint32_t voice) {
  std::mt19937 random(1234 + voice);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x(frames, 0.0);
  int start = 0;
  int kind = int(voice % 5);
  while (start < frames) {
    const int length = std::min(frames - start, int((0.2 + unit(random)) * rate));
    const double level = std::pow(10.0, (-40.0 + 40.0 * unit(random)) / 20.0);
    for (int i = 0; i < length; ++i) {
      const double t = i / rate;
      double v = 0.0;
      switch (kind) {
        case 0: {  // kick every 250 ms, snare-like noise on the off-beats
          const double beat = std::fmod(t, 0.25);
          v = 0.9 * std::sin(2 * M_PI * (50.0 + 80.0 * std::exp(-beat * 30)) * beat) * std::exp(-beat * 12);
          const double off = std::fmod(t + 0.125, 0.25);
          v += 0.5 * (2 * unit(random) - 1) * std::exp(-off * 40);
          break;
        }
        case 1: v = level * (2 * unit(random) - 1); break;                          // noise
        case 2: v = 0.8 * std::sin(2 * M_PI * 20.0 * std::pow(1000.0, t) * t); break;  // sweep
        case 3: v = 0.0; break;                                                        // silence
        default: v = ((i / 37) % 2 ? 0.99 : -0.99) * (kind == 4 ? 1.0 : level); break;  // square
      }
      x[start + i] = std::clamp(v, -1.0, 1.0);
    }
    start += length;
    kind = (kind + 1 + int(unit(random) * 3)) % 5;
  }
  return x;
}

class ReferenceCompare : public VantorTest {
 protected:
  // A fresh instance in the layout's port configuration, activated.
  void StartInLayout(const Layout& layout, double rate) {
    plugin.reset();
    CreateInstance();
    const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_TRUE(configs->select(plugin->clap(), layout.configIndex));
    Activate(rate, kMaxFrames);
  }
};

TEST_F(ReferenceCompare, PluginMatchesThePerSampleModelEverywhere) {
  constexpr double kRate = 48000.0;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kFrames = int(2 * kRate);  // the sanitizer stages are ten times slower
#else
  constexpr int kFrames = int(12 * kRate);
#endif
  const Layout layouts[] = {
      {"1-1", 0, {1}, 1},       {"1.1-1", 1, {1, 1}, 1}, {"1.2-1", 2, {1, 2}, 1},
      {"2-2", 3, {2}, 2},       {"2.1-2", 4, {2, 1}, 2}, {"2.2-2", 5, {2, 2}, 2},
  };
  for (const Layout& layout : layouts) {
    for (clapHost::SampleSize size : {clapHost::SampleSize::Float64, clapHost::SampleSize::Float32}) {
      const bool is32 = size == clapHost::SampleSize::Float32;
      SCOPED_TRACE(std::string(layout.name) + (is32 ? ", 32-bit" : ", 64-bit"));
      ASSERT_NO_FATAL_FAILURE(StartInLayout(layout, kRate));
      ReferenceCompressor model(layout, kRate);
      model.Activate();

      int totalInputs = 0;
      for (uint32_t n : layout.inputPorts) totalInputs += int(n);
      std::vector<std::vector<double>> program(totalInputs);
      for (int c = 0; c < totalInputs; ++c) {
        program[c] = MakeProgram(kFrames, kRate, uint32_t(c) + (is32 ? 0 : 100));
        // Store what the host buffers can hold, so both sides read the same.
        if (is32)
          for (double& v : program[c]) v = double(float(v));
      }
      program[0][kFrames / 3] = NAN;
      program[totalInputs - 1][kFrames / 2] = INFINITY;

      std::mt19937 random(99 + layout.configIndex);
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      const int sizes[] = {1, 2, 7, 32, 64, 100, 256, 333, 512, 1024, 4096};
      std::vector<double> expected[2] = {std::vector<double>(kMaxFrames), std::vector<double>(kMaxFrames)};
      int blocks = 0, hiResSwitches = 0;
      double worst = 0.0;

      for (int start = 0; start < kFrames; ++blocks) {
        const int pick = int(unit(random) * 12);
        const int n = std::min(kFrames - start, pick < 11 ? sizes[pick] : 1 + int(unit(random) * 4095));
        // Events at random samples of the block, in time order; the model
        // applies each where it lands.
        struct Change {
          int time, id;
          double value;
        };
        std::vector<Change> changes;
        for (int id = 0; id < kParams; ++id) {
          if (unit(random) > (id == kHiRes ? 0.03 : 0.05)) continue;
          const double value = kRanges[id].continuous ? unit(random) : std::floor(unit(random) * (kRanges[id].max + 1));
          const int time = unit(random) < 0.3 ? 0 : std::min(n - 1, int(unit(random) * n));
          changes.push_back({time, id, value});
          if (id == kHiRes) ++hiResSwitches;
        }
        std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.time < b.time; });
        clapHost::InputEvents events;
        for (const Change& change : changes) events.paramValue(uint32_t(change.time), clap_id(change.id), change.value);

        clapHost::AudioBuffers buffers(layout.inputPorts, {layout.outputChannels}, uint32_t(n), size);
        std::vector<const double*> modelIn;
        int channel = 0;
        for (uint32_t port = 0; port < layout.inputPorts.size(); ++port)
          for (uint32_t c = 0; c < layout.inputPorts[port]; ++c, ++channel) {
            for (int i = 0; i < n; ++i) buffers.setInput(port, c, uint32_t(i), program[channel][start + i]);
            modelIn.push_back(program[channel].data() + start);
          }
        std::vector<double*> modelOut;
        for (uint32_t c = 0; c < layout.outputChannels; ++c) modelOut.push_back(expected[c].data());
        plugin->process(buffers, &events);
        model.BeginBlock();
        int done = 0;
        for (size_t next = 0; next <= changes.size(); ++next) {
          const int end = next < changes.size() ? changes[next].time : n;
          if (end > done) {
            std::vector<const double*> pieceIn = modelIn;
            for (const double*& p : pieceIn) p += done;
            std::vector<double*> pieceOut = modelOut;
            for (double*& p : pieceOut) p += done;
            model.Process(pieceIn, pieceOut, end - done);
            done = end;
          }
          if (next < changes.size()) model.SetParam(changes[next].id, changes[next].value);
        }

        for (uint32_t c = 0; c < layout.outputChannels; ++c) {
          // The mono layouts write only the left side when the input is mono.
          for (int i = 0; i < n; ++i) {
            const double want = expected[c][i];
            const double got = buffers.output(0, c, uint32_t(i));
            if (std::isnan(want) || std::isnan(got)) {
              ASSERT_TRUE(std::isnan(want) && std::isnan(got))
                  << "frame " << start + i << " channel " << c << ": " << got << " vs " << want;
              continue;
            }
            // A 32-bit output is the rounding of a value within 1e-12 of the model.
            const float asFloat = float(want);
            const double halfUlp = is32 && std::isfinite(want) ? 0.5 * (std::nextafter(std::fabs(asFloat), INFINITY) - std::fabs(asFloat)) : 0.0;
            const double error = std::isinf(want) ? (got == want ? 0.0 : INFINITY) : std::fabs(got - want);
            worst = std::max(worst, error - halfUlp);
            ASSERT_LE(error, 1e-12 + halfUlp) << "frame " << start + i << " channel " << c << " block of " << n;
          }
        }
        start += n;
      }
      std::printf("%s %s-bit: %d blocks, %d HiRes events, worst difference (beyond 32-bit rounding) %.3g\n",
                  layout.name, is32 ? "32" : "64", blocks, hiResSwitches, std::max(worst, 0.0));
    }
  }
}

// Settled settings (threshold -20 dB, the shortest release) over loud
// bursts, quiet stretches far under the threshold and silence, so the path
// goes quiet once the envelope has fallen away and wakes up again; with
// 64-bit buffers every other block is processed in place, the outputs being
// the inputs. The output still follows the model within 1e-12.
TEST_F(ReferenceCompare, QuietStretchesAndInPlaceBuffersMatchTheModel) {
  constexpr double kRate = 48000.0;
  constexpr int kFrames = int(2.4 * kRate);
  const Layout layouts[] = {{"1-1", 0, {1}, 1}, {"2-2", 3, {2}, 2}, {"2.2-2", 5, {2, 2}, 2}};
  // Loud, quiet (-46 dB peaks), silence, loud, quiet: 0.4 s each, 0.4 s more of silence.
  auto sample = [&](int i, int channel) {
    const int segment = i / int(0.4 * kRate);
    const double noise = std::sin(0.37 * i + channel) * std::sin(0.011 * i * (channel + 1));
    switch (segment) {
      case 0: case 3: return 0.9 * noise;
      case 1: case 4: return 0.005 * noise;
      default: return 0.0;
    }
  };
  for (const Layout& layout : layouts) {
    for (clapHost::SampleSize size : {clapHost::SampleSize::Float64, clapHost::SampleSize::Float32}) {
      const bool is32 = size == clapHost::SampleSize::Float32;
      SCOPED_TRACE(std::string(layout.name) + (is32 ? ", 32-bit" : ", 64-bit"));
      ASSERT_NO_FATAL_FAILURE(StartInLayout(layout, kRate));
      ReferenceCompressor model(layout, kRate);
      model.Activate();
      const std::pair<int, double> settings[] = {{kThreshold, 40.0 / 60.0}, {kRelease, 0.0}, {kAttack, 0.0}};
      clapHost::InputEvents events;
      for (const auto& [id, value] : settings) {
        events.paramValue(0, clap_id(id), value);
        model.SetParam(id, value);
      }

      int totalInputs = 0;
      for (uint32_t n : layout.inputPorts) totalInputs += int(n);
      constexpr int kBlock = 256;
      std::vector<double> program(size_t(totalInputs) * kBlock);
      std::vector<double> expected[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
      for (int start = 0, block = 0; start < kFrames; start += kBlock, ++block) {
        clapHost::AudioBuffers buffers(layout.inputPorts, {layout.outputChannels}, kBlock, size);
        std::vector<const double*> modelIn;
        int channel = 0;
        for (uint32_t port = 0; port < layout.inputPorts.size(); ++port)
          for (uint32_t c = 0; c < layout.inputPorts[port]; ++c, ++channel) {
            double* x = program.data() + channel * kBlock;
            for (int i = 0; i < kBlock; ++i) {
              x[i] = sample(start + i, channel);
              if (is32) x[i] = double(float(x[i]));
              buffers.setInput(port, c, uint32_t(i), x[i]);
            }
            modelIn.push_back(x);
          }
        // In place: the main input's channels are the outputs.
        const bool inPlace = !is32 && block % 2 == 1;
        if (inPlace) buffers.outputPort(0).data64 = buffers.inputPort(0).data64;
        plugin->process(buffers, block == 0 ? &events : nullptr);
        model.BeginBlock();
        model.Process(modelIn, {expected[0].data(), expected[1].data()}, kBlock);
        for (uint32_t c = 0; c < layout.outputChannels; ++c) {
          const uint32_t from = std::min(c, layout.inputPorts[0] - 1);
          for (int i = 0; i < kBlock; ++i) {
            const double got = inPlace ? buffers.input64(0, from)[i] : buffers.output(0, c, uint32_t(i));
            const double want = expected[c][i];
            const double tolerance = 1e-12 + (is32 ? std::fabs(want) * 6e-8 : 0.0);
            ASSERT_NEAR(got, want, tolerance) << "frame " << start + i << " channel " << c;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantorTest
