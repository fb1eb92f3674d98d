// The converter's correlation kernels, baseline, AVX2+FMA and AVX-512 (when this
// CPU has them): the same sums as a plain reference, the promised write bound, and a
// result for each output that does not depend on how many outputs one call
// computes (which keeps a converted stream independent of the host's blocks).
#include "plugin/dsp/FirKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace fir = quillmere::fir;

namespace {

struct Shape {
  int taps;
  int streams;
  int count;
};

// Shapes of the stages (steep down, short up) and the awkward edges: one tap,
// one output, counts off the group size.
constexpr Shape kShapes[] = {{1, 1, 1}, {5, 1, 3}, {18, 1, 70}, {163, 2, 37}, {163, 2, 256}, {7, 3, 33}};

struct KernelUnderTest {
  const char* name;
  fir::CorrelateFn kernel;
};

std::vector<KernelUnderTest> Kernels() {
  std::vector<KernelUnderTest> kernels = {{"baseline", &fir::CorrelateBaseline}};
  if (fir::CorrelateFn avx2 = fir::Avx2CorrelateKernel()) kernels.push_back({"avx2", avx2});
  if (fir::CorrelateFn avx512 = fir::Avx512CorrelateKernel()) kernels.push_back({"avx512", avx512});
  return kernels;
}

int RoundUpToGroup(int n) { return (n + fir::kCorrelateGroup - 1) / fir::kCorrelateGroup * fir::kCorrelateGroup; }

}  // namespace

TEST(FirKernels, MatchReferenceAndWriteOnlyThePromisedRange) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  constexpr double kSentinel = 12345.0;
  for (const KernelUnderTest& k : Kernels()) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(k.name) + " taps " + std::to_string(shape.taps) + " streams " +
                   std::to_string(shape.streams) + " count " + std::to_string(shape.count));
      const int stride = shape.taps - 1 + RoundUpToGroup(shape.count);
      std::vector<double> coeffs(static_cast<size_t>(shape.taps * shape.streams));
      std::vector<double> x(static_cast<size_t>(stride * shape.streams));
      for (double& c : coeffs) c = value(random);
      for (double& v : x) v = value(random);
      std::vector<double> y(static_cast<size_t>(RoundUpToGroup(shape.count) + 8), kSentinel);
      k.kernel(coeffs.data(), shape.taps, shape.streams, x.data(), stride, y.data(), shape.count);

      for (int m = 0; m < shape.count; ++m) {
        long double sum = 0.0L, magnitude = 0.0L;
        for (int s = 0; s < shape.streams; ++s)
          for (int j = 0; j < shape.taps; ++j) {
            const long double term = static_cast<long double>(coeffs[static_cast<size_t>(s * shape.taps + j)]) *
                                     x[static_cast<size_t>(s * stride + m + j)];
            sum += term;
            magnitude += std::fabs(term);
          }
        ASSERT_NEAR(y[static_cast<size_t>(m)], static_cast<double>(sum), 1e-14 * static_cast<double>(magnitude))
            << "output " << m;
      }
      for (size_t m = static_cast<size_t>(RoundUpToGroup(shape.count)); m < y.size(); ++m)
        ASSERT_EQ(y[m], kSentinel) << "written past the last group at " << m;
    }
  }
}

// Output m computed in a call of 256 outputs (the widest groups) and in calls
// that cut the range at every position (the narrow groups at the end) must be
// bit-identical.
TEST(FirKernels, EachOutputIsIndependentOfTheCallLength) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  constexpr int kTaps = 41, kStreams = 2, kCount = 256, kStride = kTaps - 1 + kCount;
  std::vector<double> coeffs(kTaps * kStreams), x(kStride * kStreams);
  for (double& c : coeffs) c = value(random);
  for (double& v : x) v = value(random);
  for (const KernelUnderTest& k : Kernels()) {
    SCOPED_TRACE(k.name);
    std::vector<double> whole(kCount);
    k.kernel(coeffs.data(), kTaps, kStreams, x.data(), kStride, whole.data(), kCount);
    for (int offset = 0; offset < 40; ++offset) {
      const int count = kCount - 44;  // leaves room for a group past the end
      std::vector<double> part(static_cast<size_t>(RoundUpToGroup(count)));
      k.kernel(coeffs.data(), kTaps, kStreams, x.data() + offset, kStride, part.data(), count - offset % 37);
      for (int m = 0; m < count - offset % 37; ++m)
        ASSERT_EQ(part[static_cast<size_t>(m)], whole[static_cast<size_t>(m + offset)])
            << "output " << m + offset << " from a call starting at " << offset;
    }
  }
}

// The lane kernel of each instruction set must give, bit for bit, what the
// correlation kernel of the same set gives for each lane's signal on its own,
// also for a chain over several streams continued call by call (as the
// decimator runs its phases): the converter's output depends on it. Counts
// cover the wide and narrow row groups and their tails; taps fewer than the
// rows in flight exercise the ramps meeting.
TEST(FirKernels, LaneKernelMatchesTheCorrelationOfEachLaneBitForBit) {
  struct LanePair {
    const char* name;
    fir::CorrelateFn correlate;
    fir::LaneCorrelateFn lanes;
  };
  std::vector<LanePair> pairs = {{"baseline", &fir::CorrelateBaseline, &fir::CorrelateLanesBaseline}};
  if (fir::Avx2CorrelateKernel()) pairs.push_back({"avx2", fir::Avx2CorrelateKernel(), fir::Avx2LaneCorrelateKernel()});
  if (fir::Avx512CorrelateKernel())
    pairs.push_back({"avx512", fir::Avx512CorrelateKernel(), fir::Avx512LaneCorrelateKernel()});
  constexpr Shape kLaneShapes[] = {{1, 1, 1}, {3, 1, 13}, {5, 2, 3}, {13, 2, 64}, {163, 2, 32}, {415, 2, 37}};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  constexpr int L = fir::kLanes;
  for (const LanePair& k : pairs) {
    ASSERT_NE(k.lanes, nullptr) << k.name;
    for (const Shape& shape : kLaneShapes) {
      SCOPED_TRACE(std::string(k.name) + " taps " + std::to_string(shape.taps) + " streams " +
                   std::to_string(shape.streams) + " count " + std::to_string(shape.count));
      const int rows = shape.count + shape.taps - 1;
      const int stride = shape.taps - 1 + RoundUpToGroup(shape.count);
      std::vector<double> coeffs(static_cast<size_t>(shape.taps * shape.streams));
      for (double& c : coeffs) c = value(random);
      // Per stream, the interleaved rows and each lane's own run.
      std::vector<std::vector<double>> interleaved(static_cast<size_t>(shape.streams),
                                                   std::vector<double>(static_cast<size_t>(rows * L)));
      std::vector<double> runs(static_cast<size_t>(L * shape.streams * stride), 0.0);
      for (int s = 0; s < shape.streams; ++s)
        for (int t = 0; t < rows; ++t)
          for (int l = 0; l < L; ++l) {
            const double v = value(random);
            interleaved[static_cast<size_t>(s)][static_cast<size_t>(t * L + l)] = v;
            runs[static_cast<size_t>((l * shape.streams + s) * stride + t)] = v;
          }
      constexpr double kSentinel = 12345.0;
      std::vector<double> y(static_cast<size_t>((shape.count + 1) * L), kSentinel);
      for (int s = 0; s < shape.streams; ++s)
        k.lanes(coeffs.data() + s * shape.taps, shape.taps, interleaved[static_cast<size_t>(s)].data(), y.data(),
                shape.count, s > 0);
      for (int l = 0; l < L; ++l) {
        std::vector<double> expected(static_cast<size_t>(RoundUpToGroup(shape.count)));
        k.correlate(coeffs.data(), shape.taps, shape.streams, runs.data() + l * shape.streams * stride, stride,
                    expected.data(), shape.count);
        for (int m = 0; m < shape.count; ++m)
          ASSERT_EQ(y[static_cast<size_t>(m * L + l)], expected[static_cast<size_t>(m)]) << "lane " << l << " row " << m;
      }
      for (int l = 0; l < L; ++l)
        ASSERT_EQ(y[static_cast<size_t>(shape.count * L + l)], kSentinel) << "written past the last row";
    }
  }
}

// Into and out of lanes: the vector builds copy exactly what the plain loops
// copy, for the strides and phase counts the converter uses (and a stride no
// vector path takes), with row counts on and off the eight-row blocks.
TEST(FirKernels, LaneGatherAndScatterCopyLikeThePlainLoops) {
  struct Build {
    const char* name;
    fir::LaneGatherFn gather;
    fir::LaneScatterFn scatter;
  };
  std::vector<Build> builds = {{"baseline", &fir::GatherLanesBaseline, &fir::ScatterLanesBaseline}};
  if (fir::Avx512LaneGather()) builds.push_back({"avx512", fir::Avx512LaneGather(), fir::Avx512LaneScatter()});
  constexpr int L = fir::kLanes;
  constexpr int kRun = 200;
  std::vector<double> source(static_cast<size_t>(L * 3 * kRun));
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<double>(i) + 0.5;
  for (const Build& b : builds)
    for (const int rows : {1, 7, 8, 29, 64}) {
      for (const int stride : {1, 2, 3}) {
        SCOPED_TRACE(std::string(b.name) + " gather rows " + std::to_string(rows) + " stride " + std::to_string(stride));
        const double* runs[L];
        for (int l = 0; l < L; ++l) runs[l] = source.data() + l * 3 * kRun + l;  // each lane its own offset
        std::vector<double> x(static_cast<size_t>(rows * L), -1.0);
        b.gather(runs, stride, rows, x.data());
        for (int t = 0; t < rows; ++t)
          for (int l = 0; l < L; ++l)
            ASSERT_EQ(x[static_cast<size_t>(t * L + l)], runs[l][t * stride]) << "row " << t << " lane " << l;
      }
      for (const int phases : {1, 2, 3}) {
        SCOPED_TRACE(std::string(b.name) + " scatter rows " + std::to_string(rows) + " phases " +
                     std::to_string(phases));
        const std::ptrdiff_t phaseStride = static_cast<std::ptrdiff_t>(rows) * L + 3;
        std::vector<double> out(static_cast<size_t>(L * (rows * phases + 1)), -1.0);
        double* outputs[L];
        for (int l = 0; l < L; ++l) outputs[l] = out.data() + l * (rows * phases + 1);
        b.scatter(source.data(), phaseStride, phases, rows, outputs);
        for (int l = 0; l < L; ++l) {
          for (int i = 0; i < rows; ++i)
            for (int p = 0; p < phases; ++p)
              ASSERT_EQ(outputs[l][i * phases + p], source[static_cast<size_t>(p * phaseStride + i * L + l)])
                  << "lane " << l << " row " << i << " phase " << p;
          ASSERT_EQ(outputs[l][rows * phases], -1.0) << "written past lane " << l;
        }
      }
    }
}

// A stretch's history rows derived from the stretch before it: every build
// gives the rows a direct copy of each lane's run would, for the group counts
// (one or two channels) the converter uses and one it does not, with history
// longer and shorter than the shift.
TEST(FirKernels, LaneHistoryRepeatsTheStretchBefore) {
  std::vector<std::pair<const char*, fir::LaneHistoryFn>> builds = {{"baseline", &fir::ShiftLanesBaseline}};
  if (fir::Avx512LaneHistory()) builds.push_back({"avx512", fir::Avx512LaneHistory()});
  constexpr int L = fir::kLanes;
  std::vector<double> source(4096);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<double>(i) * 0.25 + 1.0;
  for (const auto& [name, history] : builds)
    for (const int groups : {1, 2, 4})
      for (const int stride : {1, 2})
        for (const auto& [rows, historyRows] : {std::pair{8, 20}, std::pair{32, 5}, std::pair{3, 3}}) {
          SCOPED_TRACE(std::string(name) + " groups " + std::to_string(groups) + " stride " + std::to_string(stride) +
                       " rows " + std::to_string(rows) + " history " + std::to_string(historyRows));
          const int groupSize = L / groups;
          const double* firsts[L];
          for (int g = 0; g < groups; ++g) firsts[g] = source.data() + 500 * g;
          // Fresh rows as the gather writes them; the history rows start as garbage.
          std::vector<double> x(static_cast<size_t>((historyRows + rows) * L), -7.0);
          auto expected = [&](int t, int l) {
            const int g = l / groupSize, s = l % groupSize;
            return firsts[g][(s * rows + t) * stride];
          };
          for (int t = historyRows; t < historyRows + rows; ++t)
            for (int l = 0; l < L; ++l) x[static_cast<size_t>(t * L + l)] = expected(t, l);
          history(x.data(), rows, historyRows, groups, firsts, stride);
          for (int t = 0; t < historyRows + rows; ++t)
            for (int l = 0; l < L; ++l)
              ASSERT_EQ(x[static_cast<size_t>(t * L + l)], expected(t, l)) << "row " << t << " lane " << l;
        }
}
