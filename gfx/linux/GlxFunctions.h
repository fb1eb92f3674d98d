// The OpenGL and GLX functions the editor window uses when a user asks for GL
// presentation, looked up in libGL at run time. The module does not link
// libGL: a host process that opens an editor without asking for GL never
// maps a GL library (on a machine without a GPU driver, Mesa's software GL
// with its LLVM would stay in the host for good once loaded).
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>

namespace trellis::gfx {

struct GlxFunctions {
  XVisualInfo* (*ChooseVisual)(Display*, int, int*);
  GLXContext (*CreateContext)(Display*, XVisualInfo*, GLXContext, Bool);
  void (*DestroyContext)(Display*, GLXContext);
  Bool (*MakeCurrent)(Display*, GLXDrawable, GLXContext);
  GLXContext (*GetCurrentContext)();
  void (*SwapBuffers)(Display*, GLXDrawable);
  const char* (*QueryExtensionsString)(Display*, int);
  void (*(*GetProcAddressARB)(const GLubyte*))();

  const GLubyte* (*GetString)(GLenum);
  void (*GenTextures)(GLsizei, GLuint*);
  void (*DeleteTextures)(GLsizei, const GLuint*);
  void (*BindTexture)(GLenum, GLuint);
  void (*TexParameteri)(GLenum, GLenum, GLint);
  void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void (*TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  void (*PixelStorei)(GLenum, GLint);
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
  void (*MatrixMode)(GLenum);
  void (*LoadIdentity)();
  void (*Enable)(GLenum);
  void (*Disable)(GLenum);
  void (*TexEnvi)(GLenum, GLenum, GLint);
  void (*Begin)(GLenum);
  void (*End)();
  void (*TexCoord2f)(GLfloat, GLfloat);
  void (*Vertex2f)(GLfloat, GLfloat);
};

// True when the environment asks for GL presentation: VANTOR_EDITOR_GLX set
// to anything but "" or "0".
bool GlxPresentationRequested();

// The functions, loaded on the first call (libGL stays loaded from then on);
// null when libGL or one of the functions is missing. Main thread.
const GlxFunctions* LoadGlxFunctions();

}  // namespace trellis::gfx
