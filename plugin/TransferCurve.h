// The static transfer curve of Vantor's gain computer, in one place for every
// picture of it (the host's mini curve, the editor's graph and the curve on
// the face): output level over input level for a steady signal, the level
// above the threshold reduced by (R - 1) / R, plus makeup as the signal path
// computes it. Parallel and Impetus are left out.
#pragma once

#include <algorithm>
#include <cmath>

namespace quillmere {

struct TransferCurve {
  double thresholdDb = 0.0;
  double ratio = 4.0;  // the slope's ratio: 12 + the boost for "All In"
  double makeupDb = 0.0;

  // "All In" rests on 12:1 and rises towards 16:1 while its boost is up.
  static constexpr double kAllInRestingRatio = 12.0;

  // The curve for these settings. `ratioSetting` is the fixed ratio the
  // signal path reads (20 for "All In", which auto makeup divides by),
  // `allInBoost` the "All In" boost the gain computer is at (0 at rest).
  static TransferCurve For(double thresholdDb, double ratioSetting, bool allIn, double allInBoost,
                           double compensationDb, bool autoMakeup) {
    TransferCurve c;
    c.thresholdDb = thresholdDb;
    c.ratio = allIn ? kAllInRestingRatio + std::max(0.0, allInBoost) : ratioSetting;
    c.makeupDb = compensationDb;
    if (autoMakeup) {
      const double divisor = ratioSetting - 1.0 > 1.0 ? ratioSetting - 1.0 : 1.0;
      const double t = std::fabs(thresholdDb);
      c.makeupDb += 0.5 * (t - t / divisor);
    }
    return c;
  }

  // The gain computer's reduction for a steady level (0 or negative, no makeup).
  double ReductionDb(double inputDb) const {
    const double over = std::max(0.0, inputDb - thresholdDb);
    return -over * (ratio - 1.0) / ratio;
  }
  // The settled output level for a steady input level.
  double OutputDb(double inputDb) const { return inputDb + ReductionDb(inputDb) + makeupDb; }

  bool operator==(const TransferCurve&) const = default;
};

}  // namespace quillmere
