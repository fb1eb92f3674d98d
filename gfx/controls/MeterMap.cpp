// dB to meter position.
#include "gfx/controls/MeterMap.h"

#include <algorithm>

namespace trellis::gfx {

double MeterPosition(const MeterMap& map, double dB) {
  if (map.empty()) return 0.0;
  // Levels outside the map take its first or last position; -60 dB on the default map gives 0.
  const double x = std::clamp(dB, map.front().dB, map.back().dB);
  double position = map.back().position;
  for (size_t i = 0; i + 1 < map.size(); ++i) {
    const MeterMapPoint& a = map[i];
    const MeterMapPoint& b = map[i + 1];
    if (a.dB <= x && x <= b.dB) {
      // Equal dB neighbours take the left position, avoiding a division by zero; -25 dB on the
      // default map gives 0.33 + 0.5 × 0.17 = 0.415.
      position = (b.dB == a.dB) ? a.position : a.position + (x - a.dB) / (b.dB - a.dB) * (b.position - a.position);
      break;
    }
  }
  return std::clamp(position, 0.0, 1.0);
}

}  // namespace trellis::gfx
