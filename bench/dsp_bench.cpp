// Cost of HiRes: one channel up to 4x and back down, in time per host sample, at
// the real-time (2) and offline (3) qualities and three host block sizes.
#include "plugin/Oversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_UpDown(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  quillmere::Oversampler<2> oversampler(4, quality, block, 48000.0);
  oversampler.BuildResamplers();
  std::vector<double> input(static_cast<size_t>(block)), highRate(static_cast<size_t>(4 * block)),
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

}  // namespace

BENCHMARK(BM_UpDown)->ArgNames({"quality", "block"})->ArgsProduct({{2, 3}, {64, 256, 1024}});
