// The lane-interleaved correlation (see FirKernels.h) on one instruction set's
// row type. Included inside an anonymous namespace by each kernel file, after
// it defines `Ops`: Row (kLanes doubles), Zero(), Load(), Store(), Coefficient
// (one tap for every lane), Broadcast(), and MultiplyAdd(coefficient, row,
// accumulator), the one operation whose rounding makes the result (fused in
// the vector builds, multiply then add in the baseline one, as in the
// correlation kernels).
//
// R output rows run side by side, skewed by one tap: at step t input row t
// serves output row r with tap t - r. Each row's chain still takes the taps in
// order, and the input row is loaded once for all R of them. In the steady
// part the R taps in use stay in registers: each step brings in one new tap,
// which replaces the one the last row no longer needs.

template <int R>
inline void CorrelateRows(const double* coeffs, int taps, const double* x, double* y, bool accumulate) noexcept {
  typename Ops::Row acc[R];
  for (int r = 0; r < R; ++r) acc[r] = accumulate ? Ops::Load(y + r * kLanes) : Ops::Zero();
  const int steps = taps + R - 1;
  int t = 0;
  // Ramp up: the later rows have not started yet.
  for (; t < R - 1 && t < steps; ++t) {
    const typename Ops::Row row = Ops::Load(x + t * kLanes);
    for (int r = 0; r < R; ++r)
      if (r <= t && t - r < taps) acc[r] = Ops::MultiplyAdd(Ops::Broadcast(coeffs + (t - r)), row, acc[r]);
  }
  // Here t = R - 1. Tap j lives in tap[j % R]; t stays one below a multiple of R.
  if (t + R <= taps) {
    typename Ops::Coefficient tap[R];
    for (int j = 0; j < R - 1; ++j) tap[j] = Ops::Broadcast(coeffs + j);
    for (; t + R <= taps; t += R) {
#pragma GCC unroll 16
      for (int u = 0; u < R; ++u) {
        tap[(R - 1 + u) % R] = Ops::Broadcast(coeffs + t + u);
        const typename Ops::Row row = Ops::Load(x + (t + u) * kLanes);
#pragma GCC unroll 16
        for (int r = 0; r < R; ++r) acc[r] = Ops::MultiplyAdd(tap[(2 * R - 1 + u - r) % R], row, acc[r]);
      }
    }
  }
  for (; t < taps; ++t) {
    const typename Ops::Row row = Ops::Load(x + t * kLanes);
    for (int r = 0; r < R; ++r) acc[r] = Ops::MultiplyAdd(Ops::Broadcast(coeffs + (t - r)), row, acc[r]);
  }
  // Ramp down: the earlier rows are done.
  for (; t < steps; ++t) {
    const typename Ops::Row row = Ops::Load(x + t * kLanes);
    for (int r = 0; r < R; ++r)
      if (r <= t && t - r < taps) acc[r] = Ops::MultiplyAdd(Ops::Broadcast(coeffs + (t - r)), row, acc[r]);
  }
  for (int r = 0; r < R; ++r) Ops::Store(y + r * kLanes, acc[r]);
}

template <int Wide, int Narrow>
inline void CorrelateLanesWith(const double* coeffs, int taps, const double* x, double* y, int count,
                               bool accumulate) noexcept {
  int m = 0;
  for (; m + Wide <= count; m += Wide) CorrelateRows<Wide>(coeffs, taps, x + m * kLanes, y + m * kLanes, accumulate);
  for (; m + Narrow <= count; m += Narrow)
    CorrelateRows<Narrow>(coeffs, taps, x + m * kLanes, y + m * kLanes, accumulate);
  for (; m < count; ++m) CorrelateRows<1>(coeffs, taps, x + m * kLanes, y + m * kLanes, accumulate);
}
