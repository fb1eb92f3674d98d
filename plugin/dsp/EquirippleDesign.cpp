// The Remez exchange on the cosine series of a symmetric odd-length filter:
// A(w) = sum_{k=0..M} a_k cos(k w), found as the interpolant through M + 2
// alternating extremal frequencies in x = cos(w) (barycentric Lagrange form).
#include "plugin/dsp/EquirippleDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillmere::fir {
namespace {

constexpr double kPi = std::numbers::pi;

// Barycentric weights of the nodes x[0 .. count-1], up to a common factor.
// The products of a few hundred differences leave the range of a double, so
// each carries its binary exponent apart.
void BarycentricWeights(const std::vector<double>& x, size_t count, std::vector<double>& weights) {
  weights.assign(count, 0.0);
  std::vector<int> exponents(count);
  int largest = -1 << 30;
  for (size_t i = 0; i < count; ++i) {
    double product = 1.0;
    int exponent = 0;
    for (size_t j = 0; j < count; ++j) {
      if (j == i) continue;
      product *= x[i] - x[j];
      if ((j & 15) == 15) {
        int e = 0;
        product = std::frexp(product, &e);
        exponent += e;
      }
    }
    int e = 0;
    product = std::frexp(product, &e);
    exponents[i] = -(exponent + e);
    weights[i] = 1.0 / product;
    largest = std::max(largest, exponents[i]);
  }
  for (size_t i = 0; i < count; ++i) weights[i] = std::ldexp(weights[i], exponents[i] - largest);
}

struct Grid {
  std::vector<double> omega, x, desired, weight;
  size_t passPoints = 0;  // the pass band is [0, passPoints), the stop band the rest
};

Grid MakeGrid(double passOmega, double stopOmega, int basisCount, double stopWeight, double stopSlopeDb) {
  constexpr int kDensity = 16;  // grid points per basis function
  const double passWidth = passOmega, stopWidth = kPi - stopOmega;
  const int total = kDensity * basisCount;
  const int passPoints = std::max(8, static_cast<int>(std::lround(total * passWidth / (passWidth + stopWidth))));
  const int stopPoints = std::max(8, total - passPoints);
  Grid grid;
  for (int i = 0; i < passPoints; ++i) {
    grid.omega.push_back(passOmega * i / (passPoints - 1));
    grid.desired.push_back(1.0);
    grid.weight.push_back(1.0);
  }
  for (int i = 0; i < stopPoints; ++i) {
    grid.omega.push_back(stopOmega + stopWidth * i / (stopPoints - 1));
    grid.desired.push_back(0.0);
    grid.weight.push_back(stopWeight * std::pow(10.0, stopSlopeDb / 20.0 * i / (stopPoints - 1)));
  }
  grid.passPoints = static_cast<size_t>(passPoints);
  for (double w : grid.omega) grid.x.push_back(std::cos(w));
  return grid;
}

// The interpolant through (nodes, values) with barycentric weights, at x.
double Interpolate(const std::vector<double>& nodes, const std::vector<double>& values,
                   const std::vector<double>& weights, double x) {
  double numerator = 0.0, denominator = 0.0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const double d = x - nodes[i];
    if (d == 0.0) return values[i];
    const double t = weights[i] / d;
    numerator += t * values[i];
    denominator += t;
  }
  return numerator / denominator;
}

}  // namespace

EquirippleResult DesignEquirippleLowpass(double passbandEdge, double stopbandEdge, int length, double stopWeight,
                                         double stopSlopeDb) {
  EquirippleResult result;
  length = std::max(3, length | 1);
  const int half = (length - 1) / 2;
  const int basisCount = half + 1;
  const size_t extremalCount = static_cast<size_t>(basisCount) + 1;
  const Grid grid = MakeGrid(2.0 * kPi * passbandEdge, 2.0 * kPi * stopbandEdge, basisCount, stopWeight, stopSlopeDb);
  const size_t gridSize = grid.x.size();

  std::vector<size_t> extremals(extremalCount);
  for (size_t i = 0; i < extremalCount; ++i) extremals[i] = i * (gridSize - 1) / (extremalCount - 1);

  std::vector<double> nodes(extremalCount), weights, values, interpolationWeights, error(gridSize);
  double delta = 0.0;
  for (int iteration = 0; iteration < 100; ++iteration) {
    for (size_t i = 0; i < extremalCount; ++i) nodes[i] = grid.x[extremals[i]];
    BarycentricWeights(nodes, extremalCount, weights);
    double numerator = 0.0, denominator = 0.0;
    for (size_t i = 0; i < extremalCount; ++i) {
      const double sign = (i % 2 == 0) ? 1.0 : -1.0;
      numerator += weights[i] * grid.desired[extremals[i]];
      denominator += sign * weights[i] / grid.weight[extremals[i]];
    }
    delta = numerator / denominator;
    // A at the first M + 1 extremals, where the error alternates at +-delta.
    values.resize(extremalCount - 1);
    for (size_t i = 0; i + 1 < extremalCount; ++i) {
      const double sign = (i % 2 == 0) ? 1.0 : -1.0;
      values[i] = grid.desired[extremals[i]] - sign * delta / grid.weight[extremals[i]];
    }
    BarycentricWeights(nodes, extremalCount - 1, interpolationWeights);
    double worst = 0.0;
    for (size_t g = 0; g < gridSize; ++g) {
      error[g] = grid.weight[g] * (grid.desired[g] - Interpolate(nodes, values, interpolationWeights, grid.x[g]));
      worst = std::max(worst, std::fabs(error[g]));
    }

    // Local extrema of the signed error, each band's ends included, one per
    // run of equal sign (the largest).
    std::vector<size_t> found;
    for (size_t g = 0; g < gridSize; ++g) {
      const bool bandStart = g == 0 || g == grid.passPoints;
      const bool bandEnd = g + 1 == gridSize || g + 1 == grid.passPoints;
      const double e = error[g];
      const bool aboveLeft = bandStart || (e > 0 ? e >= error[g - 1] : e <= error[g - 1]);
      const bool aboveRight = bandEnd || (e > 0 ? e > error[g + 1] : e < error[g + 1]);
      if (!aboveLeft || !aboveRight) continue;
      if (!found.empty() && (error[found.back()] > 0) == (e > 0)) {
        if (std::fabs(e) > std::fabs(error[found.back()])) found.back() = g;
        continue;
      }
      found.push_back(g);
    }
    // Too many: drop the smallest (an inner one together with the smaller of
    // its neighbours, which would otherwise meet with equal signs), or, one
    // too many, the smaller end; the alternation stays.
    while (found.size() > extremalCount) {
      if (found.size() == extremalCount + 1) {
        if (std::fabs(error[found.front()]) < std::fabs(error[found.back()]))
          found.erase(found.begin());
        else
          found.pop_back();
        continue;
      }
      size_t smallest = 0;
      for (size_t i = 1; i < found.size(); ++i)
        if (std::fabs(error[found[i]]) < std::fabs(error[found[smallest]])) smallest = i;
      if (smallest == 0 || smallest + 1 == found.size()) {
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(smallest));
        continue;
      }
      const size_t neighbour =
          std::fabs(error[found[smallest - 1]]) < std::fabs(error[found[smallest + 1]]) ? smallest - 1 : smallest + 1;
      found.erase(found.begin() + static_cast<std::ptrdiff_t>(std::max(smallest, neighbour)));
      found.erase(found.begin() + static_cast<std::ptrdiff_t>(std::min(smallest, neighbour)));
    }
    if (found.size() < extremalCount) break;  // no alternation set: keep the last one
    const bool same = found == extremals;
    extremals = found;
    if (same || worst - std::fabs(delta) <= 1e-7 * std::fabs(delta)) {
      result.converged = true;
      break;
    }
  }

  // Taps from N samples of A(w) by the inverse cosine transform.
  const size_t n = static_cast<size_t>(length);
  std::vector<double> response(static_cast<size_t>(basisCount));
  for (int k = 0; k < basisCount; ++k)
    response[static_cast<size_t>(k)] =
        Interpolate(nodes, values, interpolationWeights, std::cos(2.0 * kPi * k / static_cast<double>(n)));
  result.taps.assign(n, 0.0);
  for (int m = 0; m <= half; ++m) {
    double sum = response[0];
    for (int k = 1; k < basisCount; ++k)
      sum += 2.0 * response[static_cast<size_t>(k)] * std::cos(2.0 * kPi * k * m / static_cast<double>(n));
    result.taps[static_cast<size_t>(half + m)] = result.taps[static_cast<size_t>(half - m)] = sum / static_cast<double>(n);
  }
  result.passRipple = std::fabs(delta);
  result.stopRipple = std::fabs(delta) / stopWeight;
  return result;
}

std::vector<double> DesignShortestEquirippleLowpass(double passbandEdge, double stopbandEdge, double passRipple,
                                                    double attenuationDb, double stopSlopeDb) {
  const double stopRipple = std::pow(10.0, -attenuationDb / 20.0);
  const double stopWeight = passRipple / stopRipple;
  // Kaiser's estimate for equiripple filters, then up (or down) in steps of two.
  const double width = stopbandEdge - passbandEdge;
  const double dInf = -10.0 * std::log10(passRipple * stopRipple);
  int length = static_cast<int>(std::ceil((dInf - 13.0) / (14.6 * width))) | 1;
  // The estimate lands within a few taps of the shortest length; when it
  // falls short, the ripple it reached says by how much (about 14.6 x width
  // taps per dB), and a few more steps of two finish the search.
  EquirippleResult best = DesignEquirippleLowpass(passbandEdge, stopbandEdge, length, stopWeight, stopSlopeDb);
  if (best.converged && best.passRipple > passRipple) {
    const double missingDb = 20.0 * std::log10(best.passRipple / passRipple);
    length += 2 * static_cast<int>(std::ceil(0.5 * missingDb / (14.6 * width)));
    best = DesignEquirippleLowpass(passbandEdge, stopbandEdge, length, stopWeight, stopSlopeDb);
  }
  for (int attempt = 0; attempt < 8 && !(best.converged && best.passRipple <= passRipple); ++attempt)
    best = DesignEquirippleLowpass(passbandEdge, stopbandEdge, length += 2, stopWeight, stopSlopeDb);
  if (!(best.converged && best.passRipple <= passRipple)) best.taps.clear();
  return best.taps;
}

}  // namespace quillmere::fir
