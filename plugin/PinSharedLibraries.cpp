// Keeps the drawing libraries loaded once the module has loaded them.
//
// pixman builds its tables in a library constructor and never frees them, so
// every unload and reload of the module (hosts' plug-in scanners do exactly
// that) would leak them again. Marking the library "no delete" makes the first
// load the only one; the memory stays reachable for the life of the process.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct PinSharedLibraries {
  PinSharedLibraries() {
    for (const char* name : {"libpixman-1.so.0"}) {
      // NOLOAD: only pins what the module already pulled in.
      if (void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }
  }
};

const PinSharedLibraries gPinSharedLibraries;

}  // namespace
