// vantor-make-lv2-ttl OUTPUT_DIR: writes manifest.ttl, vantor.ttl and
// presets.ttl of the LV2 bundle from the parameter table and the factory
// presets, so the description cannot drift from the code.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "tools/lv2ttl/Writers.h"

namespace {

bool WriteFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  // Written beside the target, then renamed: a half-written file never stands in the bundle.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    write(out);
    out.flush();
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  lv2ttl::VantorTables tables;
  const bool ok = WriteFile(dir + "/manifest.ttl", [&](std::ostream& o) { lv2ttl::WriteManifest(o, tables); }) &&
                  WriteFile(dir + "/" + lv2ttl::kPluginFile, [&](std::ostream& o) { lv2ttl::WritePlugins(o, tables); }) &&
                  WriteFile(dir + "/" + lv2ttl::kPresetFile, [&](std::ostream& o) { lv2ttl::WritePresets(o, tables); });
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the Turtle files into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
