// A window-sized X image in memory shared with the X server (MIT-SHM): the
// changed rectangles of a frame are copied into it and put on the window
// without passing through the connection's socket. Only where the server
// offers the extension and can attach the segment (a local display).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <vector>

#include "gfx/GfxTypes.h"

namespace trellis::gfx {

class XShmFrame {
 public:
  XShmFrame() = default;
  XShmFrame(const XShmFrame&) = delete;
  XShmFrame& operator=(const XShmFrame&) = delete;
  ~XShmFrame();

  // True when `display` offers MIT-SHM with shared pixmaps or images.
  static bool Available(Display* display);

  // (Re)makes the image for `width` x `height` pixels of a 24-bit visual with
  // cairo's pixel layout. False (and nothing held) when the server refuses.
  bool Create(Display* display, Visual* visual, int width, int height);
  // Gives the segment back; the display must still be open.
  void Destroy();
  bool Matches(int width, int height) const { return mImage && mWidth == width && mHeight == height; }

  // Copies each of `rects` (pixels, inside the image) from `pixels` (rows of
  // `stride` bytes, 32 bits a pixel) and puts it on `drawable`. The caller
  // syncs before the next Put changes the shared pixels.
  void Put(Drawable drawable, GC gc, const unsigned char* pixels, int stride, const std::vector<IRECT>& rects);

 private:
  Display* mDisplay = nullptr;
  XImage* mImage = nullptr;
  XShmSegmentInfo mSegment{};
  bool mAttached = false;
  int mWidth = 0, mHeight = 0;
};

}  // namespace trellis::gfx
