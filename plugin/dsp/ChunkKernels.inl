// The bodies of the chunk kernels (ChunkKernels.h), included once by each
// build, inside its own namespace and after defining
//   inline double MulAdd(double a, double b, double c)  // a b + c
//   inline Lanes4 MulAdd(Lanes4 a, Lanes4 b, Lanes4 c)  // lane by lane
// as a plain multiply and add or as one fused operation, and
//   inline Lanes4 Pick(Lanes4 rising, Lanes4 falling, Lanes4 target, Lanes4 state)
// giving, lane by lane, rising where target > state and falling elsewhere. The bodies use
// compiler builtins only, no library header with inline functions, so no
// AVX2-compiled copy of a shared inline function can reach the baseline code
// through the linker. No output array overlaps an input array (__restrict),
// so every pass vectorises without run-time overlap checks.

constexpr double kLinearToDb = 8.685889638065037;    // 20 / ln(10)
constexpr double kDbToLinear = 0.11512925464970228;  // ln(10) / 20
constexpr double kSilence = 1e-25;

inline double Abs(double x) { return __builtin_fabs(x); }
// std::max's reading: a unless a < b.
inline double Max(double a, double b) { return a < b ? b : a; }
inline double FiniteOrZero(double x) { return Abs(x) < __builtin_inf() ? x : 0.0; }

// One coefficient of a one-pole step, state := state keep + target take,
// with take = 1 - keep: the target + (state - target) keep of the plain
// reading, rearranged so that the step for a rising target (attack) and for a
// falling one (release) can both be computed before the compare has picked
// one. The chain from one frame's state to the next is then one multiply-add
// and a blend instead of a subtraction, a blend and a multiply-add. The
// rounding differs from the plain reading's by an ulp per step, without bias:
// over the longest release it stays near 1e-12 dB of the envelope.
template <typename T>
struct Pole {
  T keep, take;
};

template <typename T>
inline Pole<T> MakePole(T keep) {
  return {keep, T{} + 1.0 - keep};
}

inline double FollowStep(double state, double target, Pole<double> attack, Pole<double> release) {
  const double rising = MulAdd(state, attack.keep, target * attack.take);
  const double falling = MulAdd(state, release.keep, target * release.take);
  return target > state ? rising : falling;
}

// The same step in every lane: the same operations, so the same roundings.
inline Lanes4 FollowStep(Lanes4 state, Lanes4 target, Pole<Lanes4> attack, Pole<Lanes4> release) {
  const Lanes4 rising = MulAdd(state, attack.keep, target * attack.take);
  const Lanes4 falling = MulAdd(state, release.keep, target * release.take);
  return Pick(rising, falling, target, state);
}

void FinitePeak(const double* a, const double* b, double* __restrict peak, int n) noexcept {
  for (int i = 0; i < n; ++i) peak[i] = FiniteOrZero(Max(Abs(b[i]), Abs(a[i])));
}

void Rectify(const double* xL, const double* xR, const double* dL, const double* dR, double* __restrict inputPeak,
             double* __restrict level, int n) noexcept {
  if (dL == xL && dR == xR) {
    // The detector is the main input: each sample is read once.
    for (int i = 0; i < n; ++i) {
      const double l = xL[i], r = xR[i];
      inputPeak[i] = FiniteOrZero(Max(Abs(r), Abs(l)));
      level[i] = Max(Abs(FiniteOrZero(r)), Abs(FiniteOrZero(l)));
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    inputPeak[i] = FiniteOrZero(Max(Abs(xR[i]), Abs(xL[i])));
    level[i] = Max(Abs(FiniteOrZero(dR[i])), Abs(FiniteOrZero(dL[i])));
  }
}

void RectifyForFilter(const double* xL, const double* xR, const double* dL, const double* dR,
                      double* __restrict inputPeak, double* __restrict detectorL, double* __restrict detectorR,
                      int n) noexcept {
  for (int i = 0; i < n; ++i) {
    inputPeak[i] = FiniteOrZero(Max(Abs(xR[i]), Abs(xL[i])));
    detectorL[i] = FiniteOrZero(dL[i]);
    detectorR[i] = FiniteOrZero(dR[i]);
  }
}

void LouderMagnitude(const double* a, const double* b, double* __restrict level, int n) noexcept {
  for (int i = 0; i < n; ++i) level[i] = Max(Abs(b[i]), Abs(a[i]));
}

// Looks at 32 frames at a time, so a hit near the start ends the scan.
template <typename Test>
bool AnyWhere(const double* x, int n, Test test) noexcept {
  constexpr int kRun = 32;
  for (int start = 0; start < n; start += kRun) {
    const int end = n - start < kRun ? n : start + kRun;
    int any = 0;  // an int (not a bool) reduction, which the compiler vectorises
    for (int i = start; i < end; ++i) any |= test(x[i]) ? 1 : 0;
    if (any) return true;
  }
  return false;
}

bool AnyAtLeast(const double* x, double bound, int n) noexcept {
  return AnyWhere(x, n, [bound](double v) { return v >= bound; });
}

bool AnyAbove(const double* x, double bound, int n) noexcept {
  return AnyWhere(x, n, [bound](double v) { return v > bound; });
}

void LogArgument(const double* level, double* __restrict arg, int n) noexcept {
  for (int i = 0; i < n; ++i) arg[i] = level[i] >= kSilence ? level[i] : 1.0;
}

// 20 log10(d) - T rather than 20 log10(d / 10^(T/20)): no division per frame.
// With T at most 0 dB a level below 1e-25 is below the threshold as well.
void LevelAboveThreshold(const double* level, const double* logLevel, const double* thresholdDb,
                         double* __restrict over, int n) noexcept {
  for (int i = 0; i < n; ++i) {
    const double dB = MulAdd(logLevel[i], kLinearToDb, -thresholdDb[i]);
    over[i] = (level[i] >= kSilence && dB > 0.0) ? dB : 0.0;
  }
}

// The envelope, the input meter and the lower meter step together in the
// lanes of one vector, so each frame costs one chain of dependent operations
// rather than three side by side competing for the same units. The boost
// depends on the envelope's previous value and stays scalar. The peaks, when
// asked for, are chains of their own beside it, which the loop's latency
// hides.
template <bool kPeaks>
void FollowEnvelopesWith(const EnvelopeCoefficients& k, EnvelopeState& state, const double* inputPeak,
                         const double* over, double* __restrict envelopeDb, double* __restrict boost, int n,
                         const double* meterInput, int meterFrames, PeakState* peaks, const double* level,
                         const double* outputPeak) noexcept {
  const EnvelopeCoefficients c = k;
  double boostNow = state.boost;
  auto boostStep = [&](double target, double previous) {
    boostNow = target - previous > 5.0 ? MulAdd(boostNow - 4.0, c.boostRise, 4.0) : boostNow * c.boostFall;
  };
  double inMax = 0.0, detectorMax = 0.0, outMax = 0.0;
  if constexpr (kPeaks) {
    inMax = peaks->input;
    detectorMax = peaks->detector;
    outMax = peaks->output;
  }
  const int both = n < meterFrames ? n : meterFrames;
  // Lanes: input meter, level envelope, lower meter, unused (stays 0).
  const Pole<Lanes4> attack = MakePole(Lanes4{c.inAttack, c.attack, c.meterAttack, 0.0});
  const Pole<Lanes4> release = MakePole(Lanes4{c.inRelease, c.release, c.meterRelease, 0.0});
  Lanes4 levels = {state.inputLevel, state.envelopeDb, state.meterLevel, 0.0};
  int i = 0;
  for (; i < both; ++i) {
    const double target = over[i];
    const double previous = levels[1];
    levels = FollowStep(levels, Lanes4{inputPeak[i], target, meterInput[i], 0.0}, attack, release);
    boostStep(target, previous);
    envelopeDb[i] = levels[1];
    boost[i] = boostNow;
    if constexpr (kPeaks) {
      inMax = Max(inMax, inputPeak[i]);
      detectorMax = Max(detectorMax, level[i]);
      outMax = Max(outMax, outputPeak[i]);
    }
  }
  double inputLevel = levels[0];
  double envelope = levels[1];
  double meterLevel = levels[2];
  for (; i < n; ++i) {
    inputLevel = FollowStep(inputLevel, inputPeak[i], MakePole(c.inAttack), MakePole(c.inRelease));
    const double target = over[i];
    const double previous = envelope;
    envelope = FollowStep(previous, target, MakePole(c.attack), MakePole(c.release));
    boostStep(target, previous);
    envelopeDb[i] = envelope;
    boost[i] = boostNow;
    if constexpr (kPeaks) {
      inMax = Max(inMax, inputPeak[i]);
      detectorMax = Max(detectorMax, level[i]);
    }
  }
  for (; i < meterFrames; ++i) {
    meterLevel = FollowStep(meterLevel, meterInput[i], MakePole(c.meterAttack), MakePole(c.meterRelease));
    if constexpr (kPeaks) outMax = Max(outMax, outputPeak[i]);
  }
  state = EnvelopeState{inputLevel, envelope, boostNow, meterLevel};
  if constexpr (kPeaks) *peaks = PeakState{inMax, detectorMax, outMax};
}

void FollowEnvelopes(const EnvelopeCoefficients& k, EnvelopeState& state, const double* inputPeak, const double* over,
                     double* __restrict envelopeDb, double* __restrict boost, int n, const double* meterInput,
                     int meterFrames, PeakState* peaks, const double* level, const double* outputPeak) noexcept {
  if (peaks)
    FollowEnvelopesWith<true>(k, state, inputPeak, over, envelopeDb, boost, n, meterInput, meterFrames, peaks, level,
                              outputPeak);
  else
    FollowEnvelopesWith<false>(k, state, inputPeak, over, envelopeDb, boost, n, meterInput, meterFrames, nullptr,
                               nullptr, nullptr);
}

// The largest of start and x[0..n), four lanes at a time: the peaks are
// never NaN, so the order of the comparisons does not change the result.
inline double MaxOf(double start, const double* x, int n) noexcept {
  Lanes4 m = {start, start, start, start};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes4 v;
    __builtin_memcpy(&v, x + i, sizeof v);
    m = m < v ? v : m;
  }
  double result = Max(Max(m[0], m[1]), Max(m[2], m[3]));
  for (; i < n; ++i) result = Max(result, x[i]);
  return result;
}

// FollowEnvelopesWith with over[i] = 0: the envelope's target 0 is never
// above it, so it takes the release step, which with a target of 0 is one
// rounded product, and 0 - envelope is never more than 5 dB, so the boost
// falls; both as there, to the bit, and nothing is stored per frame.
//
// The meters, whose values are only shown, take two frames per step where
// each attacks at least as fast as it releases (attack keep <= release
// keep, as every meter ballistics here does): the step is then the larger
// of the attack and release candidates (their difference is (t - s)(kr - ka)),
// and since both candidates grow with the state, two steps are the largest
// of the four two-step candidates, each one multiply-add from the state.
// The chain from one state to the next is then one multiply-add and two
// maxima per two frames instead of per frame. The result differs from
// stepping frame by frame only by rounding, a few units in the last place
// of the level, which the meters' short memory keeps from adding up.
void FollowQuietEnvelopes(const EnvelopeCoefficients& k, EnvelopeState& state, const double* inputPeak, int n,
                          const double* meterInput, int meterFrames, PeakState& peaks, const double* level,
                          const double* outputPeak) noexcept {
  const EnvelopeCoefficients c = k;
  // The envelope and the boost: products that stay 0 once they are.
  const Pole<double> envelopeRelease = MakePole(c.release);
  const double envelopeTake = 0.0 * envelopeRelease.take;
  double envelope = state.envelopeDb;
  double boost = state.boost;
  if (envelope != 0.0)
    for (int i = 0; i < n; ++i) envelope = MulAdd(envelope, envelopeRelease.keep, envelopeTake);
  if (boost != 0.0)
    for (int i = 0; i < n; ++i) boost = boost * c.boostFall;

  const int both = n < meterFrames ? n : meterFrames;
  double inputLevel = state.inputLevel;
  double meterLevel = state.meterLevel;
  int i = 0;
  if (c.inAttack <= c.inRelease && c.meterAttack <= c.meterRelease) {
    // Lanes: input meter, lower meter, two unused (stay 0).
    const Lanes4 ka = {c.inAttack, c.meterAttack, 0.0, 0.0};
    const Lanes4 kr = {c.inRelease, c.meterRelease, 0.0, 0.0};
    const Lanes4 ta = Lanes4{} + 1.0 - ka, tr = Lanes4{} + 1.0 - kr;
    const Lanes4 kaa = ka * ka, kar = ka * kr, krr = kr * kr;
    auto larger = [](Lanes4 a, Lanes4 b) { return a < b ? b : a; };
    Lanes4 levels = {inputLevel, meterLevel, 0.0, 0.0};
    for (; i + 2 <= both; i += 2) {
      const Lanes4 t0 = {inputPeak[i], meterInput[i], 0.0, 0.0};
      const Lanes4 t1 = {inputPeak[i + 1], meterInput[i + 1], 0.0, 0.0};
      const Lanes4 a0 = t0 * ta, r0 = t0 * tr, a1 = t1 * ta, r1 = t1 * tr;
      // First step attack or release, then the second: k2 (k1 s + y1) + y2.
      const Lanes4 aa = MulAdd(levels, kaa, MulAdd(ka, a0, a1));
      const Lanes4 ar = MulAdd(levels, kar, MulAdd(kr, a0, r1));
      const Lanes4 ra = MulAdd(levels, kar, MulAdd(ka, r0, a1));
      const Lanes4 rr = MulAdd(levels, krr, MulAdd(kr, r0, r1));
      levels = larger(larger(aa, ar), larger(ra, rr));
    }
    inputLevel = levels[0];
    meterLevel = levels[1];
  }
  for (; i < both; ++i) {
    inputLevel = FollowStep(inputLevel, inputPeak[i], MakePole(c.inAttack), MakePole(c.inRelease));
    meterLevel = FollowStep(meterLevel, meterInput[i], MakePole(c.meterAttack), MakePole(c.meterRelease));
  }
  for (int j = i; j < n; ++j)
    inputLevel = FollowStep(inputLevel, inputPeak[j], MakePole(c.inAttack), MakePole(c.inRelease));
  for (int j = i; j < meterFrames; ++j)
    meterLevel = FollowStep(meterLevel, meterInput[j], MakePole(c.meterAttack), MakePole(c.meterRelease));
  state = EnvelopeState{inputLevel, envelope, boost, meterLevel};
  peaks = PeakState{MaxOf(peaks.input, inputPeak, n), MaxOf(peaks.detector, level, n),
                    MaxOf(peaks.output, outputPeak, meterFrames)};
}

void GainReduction(const double* envelopeDb, const double* boost, double ratio, double* __restrict gainReductionDb,
                   double* __restrict expArg, int n) noexcept {
  if (boost) {
    if (!gainReductionDb) {
      for (int i = 0; i < n; ++i) {
        const double r = 12.0 + boost[i];
        expArg[i] = (-envelopeDb[i] * (r - 1.0) / r) * kDbToLinear;
      }
      return;
    }
    for (int i = 0; i < n; ++i) {
      const double r = 12.0 + boost[i];
      gainReductionDb[i] = -envelopeDb[i] * (r - 1.0) / r;
    }
  } else {
    const double r = ratio;
    if (!gainReductionDb) {
      for (int i = 0; i < n; ++i) expArg[i] = (-envelopeDb[i] * (r - 1.0) / r) * kDbToLinear;
      return;
    }
    for (int i = 0; i < n; ++i) gainReductionDb[i] = -envelopeDb[i] * (r - 1.0) / r;
  }
  for (int i = 0; i < n; ++i) expArg[i] = gainReductionDb[i] * kDbToLinear;
}

template <bool kStereo, bool kImpetus>
inline void MixWith(const MixSettings& m, const double* xL, const double* xR, const double* gainReduction,
                    const double* makeup, const double* dryShare, const double* impetus, double* __restrict outL,
                    double* __restrict outR, double* __restrict peak, int n) noexcept {
  const double a = m.impetusAmount, k = m.impetusGain, limit = m.impetusLimit;
  auto saturate = [&](double y) {
    double held = y > limit ? limit : y;  // a NaN stays NaN
    held = held < -limit ? -limit : held;
    return k * held * (1.0 - Abs(a * held));
  };
  for (int i = 0; i < n; ++i) {
    const double gain = gainReduction[i] * makeup[i];
    const double dry = dryShare[i];
    const double wet = 1.0 - dry;
    double yL = xL[i] * gain;
    if constexpr (kImpetus) yL = impetus[i] > 0.0 ? saturate(yL) : yL;
    const double left = MulAdd(yL, wet, xL[i] * dry);
    outL[i] = left;
    if constexpr (kStereo) {
      double yR = xR[i] * gain;
      if constexpr (kImpetus) yR = impetus[i] > 0.0 ? saturate(yR) : yR;
      const double right = MulAdd(yR, wet, xR[i] * dry);
      outR[i] = right;
      peak[i] = FiniteOrZero(Max(Abs(right), Abs(left)));
    } else {
      peak[i] = FiniteOrZero(Max(Abs(left), Abs(left)));
    }
  }
}

void Mix(const MixSettings& m, const double* xL, const double* xR, const double* gainReduction, const double* makeup,
         const double* dryShare, const double* impetus, double* __restrict outL, double* __restrict outR,
         double* __restrict peak, int n) noexcept {
  const bool stereo = xR != nullptr && outR != nullptr;
  if (stereo && m.impetus)
    MixWith<true, true>(m, xL, xR, gainReduction, makeup, dryShare, impetus, outL, outR, peak, n);
  else if (stereo)
    MixWith<true, false>(m, xL, xR, gainReduction, makeup, dryShare, impetus, outL, outR, peak, n);
  else if (m.impetus)
    MixWith<false, true>(m, xL, xR, gainReduction, makeup, dryShare, impetus, outL, outR, peak, n);
  else
    MixWith<false, false>(m, xL, xR, gainReduction, makeup, dryShare, impetus, outL, outR, peak, n);
}

constexpr Kernels kKernels{&Rectify,      &RectifyForFilter, &FinitePeak,          &LouderMagnitude,
                           &AnyAtLeast,   &AnyAbove,         &LogArgument,         &LevelAboveThreshold,
                           &FollowEnvelopes, &FollowQuietEnvelopes, &GainReduction, &Mix, kKernelsName};
