// A minimal module for the resource lookup tests: it looks resources up from
// inside itself, as the plug-in does.
#include <cstdio>
#include <string>

#include "trellis/paths/ResourceLookup.h"

extern "C" __attribute__((visibility("default"))) int probe_locate(const char* name, char* out,
                                                                   int outSize) {
  std::string found;
  const int kind = trellis::LocateResource(name, "png", found);
  std::snprintf(out, size_t(outSize), "%s", found.c_str());
  return kind;
}

extern "C" __attribute__((visibility("default"))) void probe_resource_dir(char* out, int outSize) {
  std::string directory;
  trellis::BundleResourcePath(directory);
  std::snprintf(out, size_t(outSize), "%s", directory.c_str());
}
