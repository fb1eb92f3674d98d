// Cost of HiRes: one channel up to 4x and back down, in time per host sample, at
// the real-time (2) and offline (3) qualities and three host block sizes; a
// stereo pair the same way, at HiRes's chunk size; the up and down converters
// alone; and the converter's inner kernels in their baseline, AVX2+FMA and
// AVX-512 builds on the steep stage's shape (multiply-adds per ns).
#include "plugin/Oversampler.h"
#include "plugin/dsp/FirKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kFactor = 4;

void BM_UpDown(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  quillmere::Oversampler<2> oversampler(kFactor, quality, block, kHostRate);
  oversampler.BuildResamplers();
  std::vector<double> input(static_cast<size_t>(block)), highRate(static_cast<size_t>(kFactor * block)),
      output(static_cast<size_t>(block));
  for (int n = 0; n < block; ++n) input[static_cast<size_t>(n)] = 0.5 * std::sin(0.05 * n);
  for (auto _ : state) {
    const int count = oversampler.Upsample(0, input.data(), block, highRate.data());
    oversampler.Downsample(0, highRate.data(), count, output.data(), block);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  // Seconds per host sample, shown with an SI prefix (e.g. "150n" = 150 ns).
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both channels of a stereo pair up and back down in one call each, as HiRes
// runs them; per host frame.
void BM_UpDownStereo(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  quillmere::Oversampler<2> oversampler(kFactor, quality, block, kHostRate);
  oversampler.BuildResamplers();
  std::vector<double> input[2], highRate[2], output[2];
  for (int c = 0; c < 2; ++c) {
    input[c].resize(static_cast<size_t>(block));
    highRate[c].resize(static_cast<size_t>(kFactor * block));
    output[c].resize(static_cast<size_t>(block));
    for (int n = 0; n < block; ++n) input[c][static_cast<size_t>(n)] = 0.5 * std::sin(0.05 * n + c);
  }
  const double* inputs[2] = {input[0].data(), input[1].data()};
  double* highRates[2] = {highRate[0].data(), highRate[1].data()};
  double* outputs[2] = {output[0].data(), output[1].data()};
  for (auto _ : state) {
    const int count = oversampler.UpsampleChannels(inputs, 2, block, highRates);
    oversampler.DownsampleChannels(highRates, 2, count, outputs, block);
    benchmark::DoNotOptimize(output[0].data());
    benchmark::DoNotOptimize(output[1].data());
    benchmark::ClobberMemory();
  }
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One converter alone (up: host block in; down: 4x block in), per host sample.
void BM_OneWay(benchmark::State& state) {
  const bool up = state.range(0) != 0;
  const int block = static_cast<int>(state.range(1));
  const auto q = quillmere::GetOversamplerQuality(2);
  const int inLength = up ? block : kFactor * block;
  quillmere::PolyphaseResampler converter(up ? kHostRate : kFactor * kHostRate, up ? kFactor * kHostRate : kHostRate,
                                          inLength, q.transBandPercent, q.attenuationDb, q.phase);
  std::vector<double> input(static_cast<size_t>(inLength));
  for (int n = 0; n < inLength; ++n) input[static_cast<size_t>(n)] = 0.5 * std::sin(0.01 * n);
  for (auto _ : state) {
    double* output = nullptr;
    benchmark::DoNotOptimize(converter.process(input.data(), inLength, output));
    benchmark::ClobberMemory();
  }
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The kernel on the quality-2 steep stage's down shape: 2 phases x 163 taps,
// 256 outputs. Counter: multiply-adds per second.
void RunKernel(benchmark::State& state, quillmere::fir::CorrelateFn kernel) {
  if (!kernel) {
    state.SkipWithError("this CPU has no such kernel");
    return;
  }
  constexpr int kTaps = 163, kStreams = 2, kCount = 256, kStride = kTaps - 1 + kCount;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> coeffs(kTaps * kStreams), x(kStride * kStreams), y(kCount);
  for (double& c : coeffs) c = value(random);
  for (double& v : x) v = value(random);
  for (auto _ : state) {
    kernel(coeffs.data(), kTaps, kStreams, x.data(), kStride, y.data(), kCount);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.counters["MACs"] = benchmark::Counter(static_cast<double>(kTaps) * kStreams * kCount,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_KernelBaseline(benchmark::State& state) { RunKernel(state, &quillmere::fir::CorrelateBaseline); }
void BM_KernelAvx2(benchmark::State& state) { RunKernel(state, quillmere::fir::Avx2CorrelateKernel()); }
void BM_KernelAvx512(benchmark::State& state) { RunKernel(state, quillmere::fir::Avx512CorrelateKernel()); }

// The lane kernel on the same work: the steep stage's two phases over eight
// lanes of 64 rows (256 x 2 x 163 multiply-adds, as above).
void RunLaneKernel(benchmark::State& state, quillmere::fir::LaneCorrelateFn kernel) {
  if (!kernel) {
    state.SkipWithError("this CPU has no such kernel");
    return;
  }
  constexpr int kTaps = 163, kStreams = 2, kRows = 64, L = quillmere::fir::kLanes;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> coeffs(kTaps * kStreams), x((kRows + kTaps - 1) * L * kStreams), y(kRows * L);
  for (double& c : coeffs) c = value(random);
  for (double& v : x) v = value(random);
  for (auto _ : state) {
    for (int s = 0; s < kStreams; ++s)
      kernel(coeffs.data() + s * kTaps, kTaps, x.data() + s * (kRows + kTaps - 1) * L, y.data(), kRows, s > 0);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.counters["MACs"] = benchmark::Counter(static_cast<double>(kTaps) * kStreams * kRows * L,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LaneKernelBaseline(benchmark::State& state) {
  RunLaneKernel(state, &quillmere::fir::CorrelateLanesBaseline);
}
void BM_LaneKernelAvx2(benchmark::State& state) { RunLaneKernel(state, quillmere::fir::Avx2LaneCorrelateKernel()); }
void BM_LaneKernelAvx512(benchmark::State& state) {
  RunLaneKernel(state, quillmere::fir::Avx512LaneCorrelateKernel());
}

}  // namespace

BENCHMARK(BM_UpDown)->ArgNames({"quality", "block"})->ArgsProduct({{2, 3}, {64, 256, 1024}});
BENCHMARK(BM_UpDownStereo)->ArgNames({"quality", "block"})->ArgsProduct({{2, 3}, {128}});
BENCHMARK(BM_OneWay)->ArgNames({"up", "block"})->ArgsProduct({{1, 0}, {256}});
BENCHMARK(BM_KernelBaseline);
BENCHMARK(BM_KernelAvx2);
BENCHMARK(BM_KernelAvx512);
BENCHMARK(BM_LaneKernelBaseline);
BENCHMARK(BM_LaneKernelAvx2);
BENCHMARK(BM_LaneKernelAvx512);
