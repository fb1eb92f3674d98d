// Pixel-density variants of image resources: "knob.png" drawn for density 2 is
// "knob@2x.png", and the order in which densities are tried for a target.
#pragma once

#include <string>
#include <vector>

namespace trellis {

// The candidate file name of `name` at `density` (the name itself at density 1).
std::string DensityVariantName(const std::string& name, int density);

// Densities to try for `targetDensity`, best first: the target, then 3, then
// downwards, never the target twice and never 0 (1 -> 1,3,2; 2 -> 2,3,1).
std::vector<int> DensitySearchOrder(int targetDensity);

}  // namespace trellis
