// The editor delegate that owns the graphics context. For now it opens no window:
// the plug-in side works without an editor until the graphics layer fills this in.
#pragma once

#include "trellis/IEditorDelegate.h"

namespace trellis::gfx {

class IGfxEditorDelegate : public trellis::IEditorDelegate {
 public:
  using trellis::IEditorDelegate::IEditorDelegate;

  // Main thread. No graphics yet, so there is never a window.
  void* OpenWindow(void*) override { return nullptr; }
  // Main thread.
  void CloseWindow() override {}
};

}  // namespace trellis::gfx
