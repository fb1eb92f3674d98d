// Equiripple (minimax) linear-phase low-pass design by the Remez exchange, in
// the form of Parks and McClellan. For the same stop band it needs about a
// quarter fewer taps than a Kaiser window here, because its pass band may
// ripple far more than its stop band (a window makes both equal).
// Construction-time code only: it allocates.
#pragma once

#include <vector>

namespace quillmere::fir {

struct EquirippleResult {
  std::vector<double> taps;  // odd length, symmetric, DC gain 1 within the pass ripple
  double passRipple = 0.0;   // largest deviation from 1 in the pass band
  double stopRipple = 0.0;   // largest magnitude in the stop band
  bool converged = false;
};

// Odd `length`; edges in cycles per sample (0 .. 0.5). The stop band is
// weighted stopWeight times the pass band at its edge, so stopRipple =
// passRipple / stopWeight there; the weight rises by stopSlopeDb towards the
// Nyquist frequency, where the ripple is that much lower.
EquirippleResult DesignEquirippleLowpass(double passbandEdge, double stopbandEdge, int length, double stopWeight,
                                         double stopSlopeDb = 0.0);

// An odd length at most a few taps over the shortest whose pass band stays
// within passRipple and whose stop band is attenuationDb down, and its taps;
// empty when the exchange fails.
std::vector<double> DesignShortestEquirippleLowpass(double passbandEdge, double stopbandEdge, double passRipple,
                                                    double attenuationDb, double stopSlopeDb = 0.0);

}  // namespace quillmere::fir
