// Run-time lookup of the GL and GLX functions in libGL.
#include "gfx/linux/GlxFunctions.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace trellis::gfx {

namespace {

// Writes the symbol's address into the slot, cast to the slot's own function pointer type; returns
// false when dlsym finds no such name, leaving the slot null.
template <typename Fn>
bool Find(void* library, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(library, name));
  return slot != nullptr;
}

bool LoadAll(void* library, GlxFunctions& f) {
  // The && chain stops at the first missing name, so on false the later slots stay unset; the
  // caller then hands out no table at all.
  return Find(library, "glXChooseVisual", f.ChooseVisual) && Find(library, "glXCreateContext", f.CreateContext) &&
         Find(library, "glXDestroyContext", f.DestroyContext) && Find(library, "glXMakeCurrent", f.MakeCurrent) &&
         Find(library, "glXGetCurrentContext", f.GetCurrentContext) &&
         Find(library, "glXSwapBuffers", f.SwapBuffers) &&
         Find(library, "glXQueryExtensionsString", f.QueryExtensionsString) &&
         Find(library, "glXGetProcAddressARB", f.GetProcAddressARB) && Find(library, "glGetString", f.GetString) &&
         Find(library, "glGenTextures", f.GenTextures) && Find(library, "glDeleteTextures", f.DeleteTextures) &&
         Find(library, "glBindTexture", f.BindTexture) && Find(library, "glTexParameteri", f.TexParameteri) &&
         Find(library, "glTexImage2D", f.TexImage2D) && Find(library, "glTexSubImage2D", f.TexSubImage2D) &&
         Find(library, "glPixelStorei", f.PixelStorei) && Find(library, "glViewport", f.Viewport) &&
         Find(library, "glMatrixMode", f.MatrixMode) && Find(library, "glLoadIdentity", f.LoadIdentity) &&
         Find(library, "glEnable", f.Enable) && Find(library, "glDisable", f.Disable) &&
         Find(library, "glTexEnvi", f.TexEnvi) && Find(library, "glBegin", f.Begin) && Find(library, "glEnd", f.End) &&
         Find(library, "glTexCoord2f", f.TexCoord2f) && Find(library, "glVertex2f", f.Vertex2f);
}

}  // namespace

bool GlxPresentationRequested() {
  const char* value = std::getenv("VANTOR_EDITOR_GLX");
  // Any non-empty value except "0" asks for GL, so "1" and "no" both do.
  return value && *value && std::strcmp(value, "0") != 0;
}

const GlxFunctions* LoadGlxFunctions() {
  static std::once_flag once;
  static GlxFunctions functions{};
  static bool loaded = false;
  // The open and the lookup run on the first call only; a failure is never retried, so every later
  // call returns null too.
  std::call_once(once, [] {
    // Never closed: the GL driver cannot be unloaded cleanly (Mesa's LLVM is
    // NODELETE), and a window may open again later.
    void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    // A null handle short-circuits, so LoadAll never receives one.
    loaded = library && LoadAll(library, functions);
  });
  // Callers share the one process-wide table and only ever see it fully loaded.
  return loaded ? &functions : nullptr;
}

}  // namespace trellis::gfx
