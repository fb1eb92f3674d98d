// The process's resident memory, as the kernel reports it: what the soak test
// and the memory benchmarks watch while editors come and go.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace clapHost {

// VmRSS in MB (0 when /proc cannot be read).
inline double ResidentMB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0.0;
  char line[256];
  double kb = 0.0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
  }
  std::fclose(status);
  return kb / 1024.0;
}

}  // namespace clapHost
