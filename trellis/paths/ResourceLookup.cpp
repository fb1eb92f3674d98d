// Module path via dladdr + realpath, and the ordered resource search.
#include "trellis/paths/ResourceLookup.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "trellis/paths/ResourcePaths.h"

namespace fs = std::filesystem;

namespace trellis {

bool ModuleFilePath(const void* address, std::string& path) {
  Dl_info info{};
  // dladdr returns 0 when the address lies in no loaded object, and an empty file name leaves
  // realpath nothing to resolve.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    return false;
  }
  char resolved[4096];
  if (realpath(info.dli_fname, resolved) == nullptr) return false;
  path = resolved;
  return true;
}

void BundleResourcePath(std::string& directory, const void* moduleAddress) {
  directory.clear();
  // With no address given, the address of this function stands for the module that holds this
  // code.
  if (moduleAddress == nullptr) moduleAddress = reinterpret_cast<const void*>(&BundleResourcePath);
  std::string modulePath;
  if (!ModuleFilePath(moduleAddress, modulePath)) return;
  // The VST3 placement is tried first, then CLAP, then LV2; the first non-empty directory wins.
  directory = linux_paths::VST3ResourcePathFromModule(modulePath);
  if (directory.empty()) directory = linux_paths::CLAPResourcePathFromModule(modulePath);
  if (directory.empty()) directory = linux_paths::LV2ResourcePathFromModule(modulePath);
}

EResourceLocation LocateResource(const char* name, const char* /*type*/, std::string& result,
                                 const char* /*bundleID*/, const void* moduleAddress,
                                 const char* /*sharedSubPath*/) {
  result.clear();
  if (name == nullptr || name[0] == '\0') return kNotFound;

  std::string directory;
  BundleResourcePath(directory, moduleAddress);
  if (!directory.empty()) {
    std::string found = linux_paths::FindResource(directory, name);
    if (!found.empty()) {
      result = std::move(found);
      return kAbsolutePath;
    }
  }

  // The name itself as a path: lets callers pass absolute file names.
  std::error_code error;
  const fs::path asPath(name);
  const fs::file_status status = fs::status(asPath, error);
  // A missing path, a directory or a status error gives kNotFound; a relative name is taken from
  // the working directory.
  if (error || !fs::is_regular_file(status)) return kNotFound;
  const fs::path absolute = fs::absolute(asPath, error);
  if (error) return kNotFound;
  // The path is folded lexically, without following links: "./a/../b.png" run from /home/u becomes
  // "/home/u/b.png".
  result = absolute.lexically_normal().string();
  return kAbsolutePath;
}

}  // namespace trellis
