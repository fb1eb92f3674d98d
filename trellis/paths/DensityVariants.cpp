// Density variant names and search order for image resources.
#include "trellis/paths/DensityVariants.h"

#include <cstdio>

namespace trellis {

std::string DensityVariantName(const std::string& name, int density) {
  if (density == 1) return name;
  // The extension starts at the last dot of the final path component only.
  size_t dot = std::string::npos;
  for (size_t i = name.size(); i-- > 0;) {
    const char c = name[i];
    if (c == '/' || c == '\\') break;
    if (c == '.') {
      dot = i;
      break;
    }
  }
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const int length = std::snprintf(nullptr, 0, "%s@%dx%s", base.c_str(), density, extension.c_str());
  std::string candidate(size_t(length), '\0');
  std::snprintf(candidate.data(), candidate.size() + 1, "%s@%dx%s", base.c_str(), density,
                extension.c_str());
  return candidate;
}

std::vector<int> DensitySearchOrder(int targetDensity) {
  // Artwork ships at 1x, 2x and 3x; 3 is the best source to scale down from, so it
  // comes right after the exact match.
  constexpr int kLargestShippedDensity = 3;
  const int target = targetDensity < 1 ? 1 : targetDensity;
  std::vector<int> order{target};
  int last = target;
  if (target != kLargestShippedDensity) {
    order.push_back(kLargestShippedDensity);
    last = kLargestShippedDensity;
  }
  for (;;) {
    int next = last == target + 1 ? target - 1 : last - 1;
    if (next == target) next = target - 1;
    if (next <= 0) break;
    order.push_back(next);
    last = next;
  }
  return order;
}

}  // namespace trellis
