// Piecewise-linear maps from a level in dB to a meter position in [0, 1].
#pragma once

#include <vector>

namespace trellis::gfx {

struct MeterMapPoint {
  double dB;
  double position;
};

using MeterMap = std::vector<MeterMapPoint>;

// Input and output levels: -50 dB to +10 dB, denser near the top.
inline const MeterMap kDefaultMeterMap{{-50.0, 0.0},  {-40.0, 0.17}, {-30.0, 0.33}, {-20.0, 0.5},
                                       {-10.0, 0.67}, {0.0, 0.83},   {10.0, 1.0}};
// Gain reduction as a linear factor: 15 dB of reduction empties the meter.
inline const MeterMap kGainReductionMeterMap{{-15.0, 0.0}, {0.0, 1.0}};

// Position of `dB` on `map`: clamped to the map's ends, interpolated between
// the two points around it. An empty map gives 0.
double MeterPosition(const MeterMap& map, double dB);

}  // namespace trellis::gfx
