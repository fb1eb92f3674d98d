// Resource lookup: the module's own file, its resource directory and the search
// for a named resource file. Stateless; every call asks the loader and the file
// system afresh, so it is safe on any thread.
#pragma once

#include <string>

namespace trellis {

// What a lookup found. Only absolute file paths occur on this platform.
enum EResourceLocation { kNotFound = 0, kAbsolutePath = 1 };

// Absolute, symlink-free path of the loaded object that contains `address`.
// False (and `path` untouched) when the loader or realpath cannot tell.
bool ModuleFilePath(const void* address, std::string& path);

// The resource directory (ending in "/") of the module that contains
// `moduleAddress`; null means this code's own module. Empty when unknown.
void BundleResourcePath(std::string& directory, const void* moduleAddress = nullptr);

// Finds `name` in the resource directory, else as a path of its own (relative to
// the working directory). `type`, `bundleID` and `sharedSubPath` do not affect the
// search on this platform.
EResourceLocation LocateResource(const char* name, const char* type, std::string& result,
                                 const char* bundleID = "", const void* moduleAddress = nullptr,
                                 const char* sharedSubPath = nullptr);

}  // namespace trellis
