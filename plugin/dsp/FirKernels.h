// The one inner loop of the sample-rate converter, in a baseline x86-64 build
// and AVX2+FMA and AVX-512 builds chosen at run time, so the plug-in loads on any x86-64
// CPU without being compiled for the machine that built it.
//
// The loop is a multi-stream correlation: each output is one FIR dot product,
// and the kernel works on many consecutive outputs at once (a vector lane per
// output, the coefficient broadcast), which needs no horizontal sums and gives
// the FMA units enough independent chains. Every output is computed by the same
// sequence of operations whatever its position in a call, so a stream does not
// depend on how it is cut into calls.
#pragma once

#include <cstddef>

namespace quillmere::fir {

// Outputs are computed in groups of this many: the kernel may read and write up
// to the next multiple past `count` (the extra results are garbage to ignore).
inline constexpr int kCorrelateGroup = 4;

// y[m] = sum over s < streams, j < taps of coeffs[s * taps + j] * x[s * streamStride + m + j],
// for m < count. Reads x[s * streamStride + 0 .. roundUp(count) + taps - 2] and
// writes y[0 .. roundUp(count) - 1], roundUp to a multiple of kCorrelateGroup.
using CorrelateFn = void (*)(const double* coeffs, int taps, int streams, const double* x,
                             std::ptrdiff_t streamStride, double* y, int count) noexcept;

// Plain C++ that the compiler vectorises for the baseline instruction set.
void CorrelateBaseline(const double* coeffs, int taps, int streams, const double* x,
                       std::ptrdiff_t streamStride, double* y, int count) noexcept;

// The AVX2+FMA kernel, or nullptr when this CPU (or this build) has none.
CorrelateFn Avx2CorrelateKernel() noexcept;
// The AVX-512 kernel (same results as the AVX2 one), or nullptr.
CorrelateFn Avx512CorrelateKernel() noexcept;

// The fastest kernel this CPU runs; chosen once per process.
CorrelateFn BestCorrelateKernel() noexcept;

// The same sums on lane-interleaved data, which is how the converter runs them:
// kLanes independent signals side by side (channels, or stretches of one),
// filtered by one coefficient run. Output row m of lane l is
//   y[m * kLanes + l] = start + sum over j < taps of coeffs[j] * x[(m + j) * kLanes + l],
// start 0 or, with `accumulate`, the value y held, the products added in the
// order of j exactly as the correlation kernel adds them for one stream (so a
// chain over several streams can be continued in a second call bit for bit).
// A vector of rows needs no unaligned loads, one input row serves several
// output rows, and each lane's chain is as long as the filter: the kernel
// keeps many rows in flight without waiting on the multiply-add latency.
// Reads x rows 0 .. count + taps - 2, writes y rows 0 .. count - 1.
inline constexpr int kLanes = 8;
using LaneCorrelateFn = void (*)(const double* coeffs, int taps, const double* x, double* y, int count,
                                 bool accumulate) noexcept;

void CorrelateLanesBaseline(const double* coeffs, int taps, const double* x, double* y, int count,
                            bool accumulate) noexcept;
// The AVX2+FMA and AVX-512 builds (each the same results as the correlation
// kernel of its instruction set), or nullptr when this CPU (or build) has none.
LaneCorrelateFn Avx2LaneCorrelateKernel() noexcept;
LaneCorrelateFn Avx512LaneCorrelateKernel() noexcept;
// The build matching BestCorrelateKernel(); chosen once per process.
LaneCorrelateFn BestLaneCorrelateKernel() noexcept;

// Into lanes: x[t * kLanes + l] = runs[l][t * stride] for t < rows.
using LaneGatherFn = void (*)(const double* const* runs, int stride, int rows, double* x) noexcept;
// Out of lanes, interleaving phases: outputs[l][i * phases + p] =
// y[p * phaseStride + i * kLanes + l] for i < rows, p < phases.
using LaneScatterFn = void (*)(const double* y, std::ptrdiff_t phaseStride, int phases, int rows,
                               double* const* outputs) noexcept;
// The rows a stretch shares with the one before it: for t from historyRows - 1
// down to 0, row t is row t + shift moved up one lane within each of `groups`
// equal groups of lanes, the first lane of group g taking firsts[g][t * stride].
// (Lane s of a group runs the stretch that follows lane s - 1's by `shift`
// rows, so only each group's first lane needs new data.)
using LaneHistoryFn = void (*)(double* x, int shift, int historyRows, int groups, const double* const* firsts,
                               int stride) noexcept;
void GatherLanesBaseline(const double* const* runs, int stride, int rows, double* x) noexcept;
void ShiftLanesBaseline(double* x, int shift, int historyRows, int groups, const double* const* firsts,
                        int stride) noexcept;
void ScatterLanesBaseline(const double* y, std::ptrdiff_t phaseStride, int phases, int rows,
                          double* const* outputs) noexcept;
// Plain copies, so every build gives the same; the AVX-512 ones transpose
// eight rows at a time (nullptr when this CPU or build has none).
LaneGatherFn Avx512LaneGather() noexcept;
LaneScatterFn Avx512LaneScatter() noexcept;
LaneHistoryFn Avx512LaneHistory() noexcept;
LaneGatherFn BestLaneGather() noexcept;
LaneScatterFn BestLaneScatter() noexcept;
LaneHistoryFn BestLaneHistory() noexcept;

}  // namespace quillmere::fir
