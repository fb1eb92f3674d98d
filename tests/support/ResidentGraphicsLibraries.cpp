// Linked into the test programs that open editor windows: in a run that asks
// for GL presentation (VANTOR_EDITOR_GLX), loads Mesa's software GL driver
// once, for good, before any test runs. Other runs load no GL at all, as a
// host that does not ask for it.
//
// libGL loads the driver when a window gets its context and unloads it when
// the display closes; each load leaves the driver's one-time allocations
// behind, unreachable and unnamed, and the leak checker reports them against
// an unknown module. Kept resident, the driver initialises once, its memory
// stays reachable, and any report names the library it came from.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

struct ResidentGraphicsLibraries {
  ResidentGraphicsLibraries() {
    const char* requested = std::getenv("VANTOR_EDITOR_GLX");
    if (!requested || !*requested || std::strcmp(requested, "0") == 0) return;
    // The dispatch libraries too: when they unload and load again around a
    // resident driver, the next context finds no visual.
    const char* const drivers[] = {
        "libGL.so.1",
        "libGLX.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "libGLX_mesa.so.0",
    };
    for (const char* driver : drivers) dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
};

const ResidentGraphicsLibraries gResidentGraphicsLibraries;

}  // namespace
