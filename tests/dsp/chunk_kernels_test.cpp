// The signal path's chunk kernels: the AVX2+FMA and AVX-512 builds against
// the baseline build on the same arrays (fused multiply-adds may change the last bit, no
// more), with NaN, infinities and silence among the samples, and lengths that
// leave a partial vector at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plugin/dsp/ChunkKernels.h"

namespace quillmere::chunk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChunkKernels, ChosenKernelsMatchTheCpu) {
  const Kernels* wide = Avx512Kernels() ? Avx512Kernels() : Avx2Kernels();
  EXPECT_EQ(&BestKernels(), wide ? wide : &BaselineKernels());
}

// The vector builds this CPU runs.
std::vector<const Kernels*> VectorKernels() {
  std::vector<const Kernels*> all;
  for (const Kernels* k : {Avx2Kernels(), Avx512Kernels()})
    if (k) all.push_back(k);
  return all;
}

// Program-like samples within +-2, with specials sprinkled in.
std::vector<double> Samples(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = 2.0 * unit(random) * std::exp(6.0 * unit(random));
  const double specials[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e-30, 1e-25};
  for (int i = 0; i < n; i += 7) x[i] = specials[(i / 7) % 7] * (i % 2 ? 1.0 : -1.0);
  return x;
}

void ExpectClose(const std::vector<double>& a, const std::vector<double>& b, double tolerance, const char* what) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(b[i])) {
      EXPECT_TRUE(std::isnan(a[i])) << what << " [" << i << "]";
    } else if (a[i] != b[i]) {
      EXPECT_NEAR(a[i], b[i], tolerance * std::max(1.0, std::fabs(b[i]))) << what << " [" << i << "]";
    }
  }
}

TEST(ChunkKernels, VectorBuildsAgreeWithTheBaselineBuild) {
  if (VectorKernels().empty()) GTEST_SKIP() << "no AVX2+FMA on this CPU";
  const Kernels& base = BaselineKernels();
  for (const Kernels* vector : VectorKernels()) {
    for (int n : {1, 5, 63, 64}) {
      SCOPED_TRACE(std::string(vector->name) + " n = " + std::to_string(n));
      const auto xL = Samples(n, 1), xR = Samples(n, 2), dL = Samples(n, 3), dR = Samples(n, 4);
      auto run = [&](const Kernels& k) {
        std::vector<std::vector<double>> out(17, std::vector<double>(n));
        k.rectify(xL.data(), xR.data(), dL.data(), dR.data(), out[0].data(), out[1].data(), n);
        k.rectifyForFilter(xL.data(), xR.data(), dL.data(), dR.data(), out[2].data(), out[3].data(), out[4].data(),
                           n);
        k.finitePeak(xL.data(), xR.data(), out[5].data(), n);
        k.louderMagnitude(out[3].data(), out[4].data(), out[6].data(), n);
        k.logArgument(out[1].data(), out[7].data(), n);
        for (int i = 0; i < n; ++i) out[7][i] = std::log(out[7][i]);
        std::vector<double> threshold(n);
        for (int i = 0; i < n; ++i) threshold[i] = -60.0 * std::fabs(std::sin(i));
        k.levelAboveThreshold(out[1].data(), out[7].data(), threshold.data(), out[8].data(), n);
        EnvelopeState state{0.1, 3.0, 1.0, 0.2};
        const EnvelopeCoefficients c{0.125, 0.966, 0.9, 0.9999, 0.1, 0.99996, 0.125, 0.99};
        k.followEnvelopes(c, state, out[0].data(), out[8].data(), out[9].data(), out[10].data(), n, out[5].data(),
                          n / 2, nullptr, nullptr, nullptr);
        out[11] = {state.inputLevel, state.envelopeDb, state.boost, state.meterLevel};
        k.gainReduction(out[9].data(), out[10].data(), 4.0, out[12].data(), out[13].data(), n);
        // Without the dB array the pass writes the same exponents, with the
        // boost and with the ratio.
        for (const double* boost : {static_cast<const double*>(out[10].data()), static_cast<const double*>(nullptr)}) {
          std::vector<double> db(n), withDb(n), alone(n);
          k.gainReduction(out[9].data(), boost, 4.0, db.data(), withDb.data(), n);
          k.gainReduction(out[9].data(), boost, 4.0, nullptr, alone.data(), n);
          EXPECT_TRUE(alone == withDb) << k.name << (boost ? " All In" : " ratio");
        }
        for (double& g : out[13]) g = std::exp(g);
        std::vector<double> dry(n), impetus(n), makeup(n, 1.4);
        for (int i = 0; i < n; ++i) {
          dry[i] = 0.5 + 0.5 * std::sin(0.3 * i);
          impetus[i] = i % 3 ? 40.0 : 0.0;
        }
        const MixSettings mix{true, 0.3, 1.0 / 0.7, 0.5 / 0.3};
        k.mix(mix, xL.data(), xR.data(), out[13].data(), makeup.data(), dry.data(), impetus.data(), out[14].data(),
              out[15].data(), out[16].data(), n);
        // The mix's peaks are finitePeak's of what it wrote.
        std::vector<double> peak(n);
        k.finitePeak(out[14].data(), out[15].data(), peak.data(), n);
        EXPECT_TRUE(peak == out[16]) << k.name;
        return out;
      };
      const auto expected = run(base), actual = run(*vector);
      // Selections and magnitudes carry no rounding: equal to the bit.
      for (int k = 0; k < 8; ++k) EXPECT_TRUE(actual[k] == expected[k]) << "array " << k;
      for (int k = 8; k < 17; ++k) ExpectClose(actual[k], expected[k], 1e-14, ("array " + std::to_string(k)).c_str());
      // Only the last frame reaches the bound: the partial vector at the end counts.
      std::vector<double> levels(n, 0.25);
      levels[n - 1] = 0.5;
      for (const Kernels* k : {&base, vector}) {
        EXPECT_TRUE(k->anyAtLeast(levels.data(), 0.5, n)) << k->name;
        EXPECT_FALSE(k->anyAtLeast(levels.data(), 0.5000001, n)) << k->name;
        EXPECT_TRUE(k->anyAbove(levels.data(), 0.4999999, n)) << k->name;
        EXPECT_FALSE(k->anyAbove(levels.data(), 0.5, n)) << k->name;
      }
    }
  }
}

// The block's peaks for the level history, raised in the envelope loop: in
// every build the plain maxima of the input peaks and detector levels over
// the chunk and of the output peaks over the lower meter's frames, raised
// from what they held, and the envelopes exactly as without them.
TEST(ChunkKernels, TheEnvelopeLoopRaisesTheBlocksPeaks) {
  std::vector<const Kernels*> builds = VectorKernels();
  builds.insert(builds.begin(), &BaselineKernels());
  for (const Kernels* k : builds) {
    for (int n : {0, 1, 5, 63, 64}) {
      for (int meterFrames : {0, 3, 64}) {
        SCOPED_TRACE(std::string(k->name) + " n = " + std::to_string(n) + ", meter frames " + std::to_string(meterFrames));
        const auto x = Samples(64, 7), y = Samples(64, 8), z = Samples(64, 9);
        std::vector<double> inputPeak(64), level(64), outputPeak(64), over(64), meterInput(64, 0.1);
        for (int i = 0; i < 64; ++i) {
          inputPeak[i] = std::isfinite(x[i]) ? std::fabs(x[i]) : 0.0;
          level[i] = std::isfinite(y[i]) ? std::fabs(y[i]) : 0.0;
          outputPeak[i] = std::isfinite(z[i]) ? std::fabs(z[i]) : 0.0;
          over[i] = 6.0 * std::fabs(std::sin(0.2 * i));
        }
        const EnvelopeCoefficients c{0.125, 0.966, 0.9, 0.9999, 0.1, 0.99996, 0.125, 0.99};
        PeakState expected{0.01, 0.01, 0.01};
        for (int i = 0; i < n; ++i) {
          expected.input = std::max(expected.input, inputPeak[i]);
          expected.detector = std::max(expected.detector, level[i]);
        }
        for (int i = 0; i < meterFrames; ++i) expected.output = std::max(expected.output, outputPeak[i]);

        EnvelopeState plain{0.1, 3.0, 1.0, 0.2}, withPeaks = plain;
        std::vector<double> envelope(64), boost(64), envelopeWith(64), boostWith(64);
        k->followEnvelopes(c, plain, inputPeak.data(), over.data(), envelope.data(), boost.data(), n, meterInput.data(),
                           meterFrames, nullptr, nullptr, nullptr);
        PeakState peaks{0.01, 0.01, 0.01};
        k->followEnvelopes(c, withPeaks, inputPeak.data(), over.data(), envelopeWith.data(), boostWith.data(), n,
                           meterInput.data(), meterFrames, &peaks, level.data(), outputPeak.data());
        EXPECT_EQ(peaks.input, expected.input);
        EXPECT_EQ(peaks.detector, expected.detector);
        EXPECT_EQ(peaks.output, expected.output);
        EXPECT_TRUE(envelope == envelopeWith && boost == boostWith);
        EXPECT_EQ(plain.inputLevel, withPeaks.inputLevel);
        EXPECT_EQ(plain.envelopeDb, withPeaks.envelopeDb);
        EXPECT_EQ(plain.meterLevel, withPeaks.meterLevel);
      }
    }
  }
}

// A quiet chunk (nothing over the threshold, the level envelope negligible)
// skips the per-frame envelope and boost: in every build its envelope, boost
// and peaks are those of the full envelope loop to the bit, and its meters
// (two frames a step) stay within rounding of the full loop's over a long
// run of chunks, whatever the meters follow, for any split between the chunk
// and the lower meter's frames, with each meter ballistics the plug-in uses.
TEST(ChunkKernels, TheQuietLoopEndsWhereTheFullOneDoes) {
  std::vector<const Kernels*> builds = VectorKernels();
  builds.insert(builds.begin(), &BaselineKernels());
  // Input meter 10 / 100 ms at 48 kHz; lower meter 0.01 / 0.6 ms (output)
  // or 0.01 / 0.01 ms (gain reduction).
  const double meterReleases[] = {0.966, 0.125};
  for (const Kernels* k : builds) {
    for (double meterRelease : meterReleases) {
      const EnvelopeCoefficients c{0.99792, 0.999792, 0.9, 0.9999, 0.1, 0.99996, 0.125, meterRelease};
      for (int n : {0, 1, 5, 63, 64}) {
        for (int meterFrames : {0, 3, 63, 64}) {
          for (double envelopeDb : {0.0, 9e-17}) {
            SCOPED_TRACE(std::string(k->name) + " n = " + std::to_string(n) + ", meter frames " +
                         std::to_string(meterFrames) + ", envelope " + std::to_string(envelopeDb) +
                         ", meter release " + std::to_string(meterRelease));
            EnvelopeState full{0.3, envelopeDb, 2.5, 0.02}, quiet = full;
            PeakState fullPeaks{0.01, 0.01, 0.01}, quietPeaks = fullPeaks;
            std::vector<double> inputPeak(64), level(64), outputPeak(64), meterInput(64), over(64, 0.0);
            std::vector<double> envelope(64), boost(64);
            double worstMeter = 0.0;
            for (int chunk = 0; chunk < 200; ++chunk) {
              const auto x = Samples(64, 17 + chunk), y = Samples(64, 18 + chunk), z = Samples(64, 19 + chunk);
              for (int i = 0; i < 64; ++i) {
                // Quiet and loud stretches, so both meters attack and release.
                const double scale = ((chunk * 64 + i) / 300) % 2 ? 1e-3 : 0.5;
                inputPeak[i] = std::isfinite(x[i]) ? std::min(scale * std::fabs(x[i]), 1.0) : 0.0;
                level[i] = std::isfinite(y[i]) ? scale * std::fabs(y[i]) : 0.0;
                outputPeak[i] = std::isfinite(z[i]) ? std::min(scale * std::fabs(z[i]), 1.0) : 0.0;
                meterInput[i] = i % 3 ? outputPeak[i] : 0.0;
              }
              k->followEnvelopes(c, full, inputPeak.data(), over.data(), envelope.data(), boost.data(), n,
                                 meterInput.data(), meterFrames, &fullPeaks, level.data(), outputPeak.data());
              k->followQuietEnvelopes(c, quiet, inputPeak.data(), n, meterInput.data(), meterFrames, quietPeaks,
                                      level.data(), outputPeak.data());
              ASSERT_EQ(quiet.envelopeDb, full.envelopeDb) << "chunk " << chunk;
              ASSERT_EQ(quiet.boost, full.boost) << "chunk " << chunk;
              ASSERT_EQ(quietPeaks.input, fullPeaks.input);
              ASSERT_EQ(quietPeaks.detector, fullPeaks.detector);
              ASSERT_EQ(quietPeaks.output, fullPeaks.output);
              for (auto [a, b] : {std::pair{quiet.inputLevel, full.inputLevel}, {quiet.meterLevel, full.meterLevel}})
                worstMeter = std::max(worstMeter, std::fabs(a - b) / std::max(b, 1e-20));
            }
            EXPECT_LT(worstMeter, 1e-13);
          }
        }
      }
    }
  }
}

// The envelope recursion over a long stretch with a slow release, where a
// fused step could drift from the plain one if its rounding were biased.
TEST(ChunkKernels, LongEnvelopeRunsStayTogether) {
  if (VectorKernels().empty()) GTEST_SKIP() << "no AVX2+FMA on this CPU";
  for (const Kernels* vector : VectorKernels()) {
    SCOPED_TRACE(vector->name);
    const EnvelopeCoefficients c{0.125, 0.966, 0.99, std::exp(-1.0 / (1.0 * 192000.0)), 0.1, 0.99999, 0.125, 0.99};
    EnvelopeState base{}, fused{};
    constexpr int kChunk = 64;
    double peak[kChunk], over[kChunk], envelope[kChunk], boost[kChunk];
    double worst = 0.0;
    for (int chunk = 0; chunk < 20000; ++chunk) {
      for (int i = 0; i < kChunk; ++i) {
        const int t = chunk * kChunk + i;
        peak[i] = std::fabs(std::sin(0.001 * t));
        over[i] = (t / 20000) % 2 ? 40.0 * std::fabs(std::sin(0.0003 * t)) : 0.0;
      }
      BaselineKernels().followEnvelopes(c, base, peak, over, envelope, boost, kChunk, peak, kChunk, nullptr, nullptr,
                                        nullptr);
      vector->followEnvelopes(c, fused, peak, over, envelope, boost, kChunk, peak, kChunk, nullptr, nullptr, nullptr);
      worst = std::max(worst, std::fabs(base.envelopeDb - fused.envelopeDb));
    }
    EXPECT_LT(worst, 1e-11);  // dB; at most 1e-12 of relative gain
    EXPECT_NEAR(base.boost, fused.boost, 1e-12);
    EXPECT_NEAR(base.inputLevel, fused.inputLevel, 1e-14);
    EXPECT_NEAR(base.meterLevel, fused.meterLevel, 1e-14);
  }
}

// The envelopes step as state c + target (1 - c), not as the plain
// target + (state - target) c: each step rounds differently by an ulp or so.
// Over the slowest release at the highest internal rate (1 s at 4 x 192 kHz)
// the envelope must stay within 8e-12 dB of the plain reading, which keeps
// the gain within 1e-12; the meters within 1e-12 of their level (they reach
// the editor as 32-bit floats).
TEST(ChunkKernels, EnvelopesStayWithTheirPlainReading) {
  constexpr double kRate = 4 * 192000.0;
  auto pole = [&](double seconds) { return std::exp(-1.0 / (seconds * kRate)); };
  const EnvelopeCoefficients c{pole(0.01), pole(0.6), pole(5e-6), pole(1.0), 0.1, 0.99999, pole(0.01), pole(0.6)};
  std::vector<const Kernels*> builds = VectorKernels();
  builds.push_back(&BaselineKernels());
  for (const Kernels* k : builds) {
    SCOPED_TRACE(k->name);
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    EnvelopeState state{};
    double inputLevel = 0.0, envelope = 0.0, meterLevel = 0.0;
    auto plain = [](double s, double t, double attack, double release) { return t + (s - t) * (t > s ? attack : release); };
    constexpr int kChunk = 64;
    double peak[kChunk], over[kChunk], envelopeDb[kChunk], boost[kChunk];
    double loudness = 1.0, worstDb = 0.0, worstMeter = 0.0;
    for (int chunk = 0; chunk < static_cast<int>(8 * kRate) / kChunk; ++chunk) {
      // Bursts of noise at a new loudness every 0.25 s, and 2 s of silence every 4 s.
      const int frame = chunk * kChunk;
      if (frame % static_cast<int>(0.25 * kRate) < kChunk) loudness = std::exp(noise(random));
      const bool silent = frame % static_cast<int>(4 * kRate) >= static_cast<int>(2 * kRate);
      for (int i = 0; i < kChunk; ++i) {
        peak[i] = silent ? 0.0 : std::fabs(0.3 * loudness * noise(random));
        over[i] = peak[i] > 1e-25 ? std::max(0.0, 20.0 * std::log10(peak[i]) + 60.0) : 0.0;
      }
      k->followEnvelopes(c, state, peak, over, envelopeDb, boost, kChunk, peak, kChunk, nullptr, nullptr, nullptr);
      for (int i = 0; i < kChunk; ++i) {
        inputLevel = plain(inputLevel, peak[i], c.inAttack, c.inRelease);
        envelope = plain(envelope, over[i], c.attack, c.release);
        meterLevel = plain(meterLevel, peak[i], c.meterAttack, c.meterRelease);
        worstDb = std::max(worstDb, std::fabs(envelopeDb[i] - envelope));
      }
      worstMeter = std::max({worstMeter, std::fabs(state.inputLevel - inputLevel) / std::max(inputLevel, 1e-20),
                             std::fabs(state.meterLevel - meterLevel) / std::max(meterLevel, 1e-20)});
    }
    EXPECT_LT(worstDb, 8e-12);
    EXPECT_LT(worstMeter, 1e-12);
  }
}

}  // namespace
}  // namespace quillmere::chunk
