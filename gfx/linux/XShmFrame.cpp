// The shared-memory frame image.
#include "gfx/linux/XShmFrame.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace trellis::gfx {

namespace {

// Set by the error handler while a segment is being attached: a server that
// cannot reach this process's memory (a remote display) answers with an error.
bool gAttachFailed = false;

int RecordAttachError(Display*, XErrorEvent*) {
  gAttachFailed = true;
  return 0;
}

}  // namespace

XShmFrame::~XShmFrame() { Destroy(); }

bool XShmFrame::Available(Display* display) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  return display && XShmQueryVersion(display, &major, &minor, &pixmaps);
}

bool XShmFrame::Create(Display* display, Visual* visual, int width, int height) {
  Destroy();
  if (!display || width <= 0 || height <= 0) return false;
  mDisplay = display;
  mImage = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &mSegment, unsigned(width), unsigned(height));
  if (!mImage) return false;
  mImage->byte_order = LSBFirst;  // cairo's pixels are 32-bit words in this machine's order
  mSegment.shmid = shmget(IPC_PRIVATE, size_t(mImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
  if (mSegment.shmid < 0) {
    Destroy();
    return false;
  }
  mSegment.shmaddr = mImage->data = static_cast<char*>(shmat(mSegment.shmid, nullptr, 0));
  if (mSegment.shmaddr == reinterpret_cast<char*>(-1)) {
    mSegment.shmaddr = mImage->data = nullptr;
    shmctl(mSegment.shmid, IPC_RMID, nullptr);
    Destroy();
    return false;
  }
  mSegment.readOnly = True;

  XSync(display, False);
  gAttachFailed = false;
  const XErrorHandler previous = XSetErrorHandler(RecordAttachError);
  const bool sent = XShmAttach(display, &mSegment);
  XSync(display, False);
  XSetErrorHandler(previous);
  mAttached = sent && !gAttachFailed;
  // Marked for removal now: it goes when both sides have detached, also if
  // this process ends without closing the window.
  shmctl(mSegment.shmid, IPC_RMID, nullptr);
  if (!mAttached) {
    Destroy();
    return false;
  }
  mWidth = width;
  mHeight = height;
  return true;
}

void XShmFrame::Destroy() {
  if (mAttached && mDisplay) {
    XShmDetach(mDisplay, &mSegment);
    XSync(mDisplay, False);
  }
  mAttached = false;
  if (mSegment.shmaddr) shmdt(mSegment.shmaddr);
  if (mImage) {
    mImage->data = nullptr;
    XDestroyImage(mImage);
  }
  mImage = nullptr;
  mSegment = XShmSegmentInfo{};
  mWidth = mHeight = 0;
  mDisplay = nullptr;
}

void XShmFrame::Put(Drawable drawable, GC gc, const unsigned char* pixels, int stride,
                    const std::vector<IRECT>& rects) {
  if (!mImage || !pixels) return;
  for (const IRECT& r : rects) {
    const int x = std::max(0, int(r.L)), y = std::max(0, int(r.T));
    const int w = std::min(mWidth, int(r.R)) - x, h = std::min(mHeight, int(r.B)) - y;
    if (w <= 0 || h <= 0) continue;
    for (int row = y; row < y + h; ++row) {
      std::memcpy(mImage->data + size_t(row) * size_t(mImage->bytes_per_line) + size_t(x) * 4,
                  pixels + size_t(row) * size_t(stride) + size_t(x) * 4, size_t(w) * 4);
    }
    XShmPutImage(mDisplay, drawable, gc, mImage, x, y, x, y, unsigned(w), unsigned(h), False);
  }
}

}  // namespace trellis::gfx
