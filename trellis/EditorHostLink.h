// Where the editor's messages for the host go when the host does not speak
// to the plug-in object itself but to a separate user interface (an LV2 UI):
// that interface installs a link while it shows the editor, and the binding
// hands gestures, values, preset loads and size requests to it instead of
// its own host.
#pragma once

namespace trellis {

class IEditorHostLink {
 public:
  virtual ~IEditorHostLink() = default;

  // Editor display thread or main thread; must not block.
  virtual void BeginParamGesture(int paramIdx) = 0;
  virtual void ParamValueChanged(int paramIdx, double normalizedValue) = 0;
  virtual void EndParamGesture(int paramIdx) = 0;
  // Main thread: every parameter took a new value at once (a preset the
  // editor loaded); the host should learn each of them.
  virtual void AllParamsChanged() = 0;
  // Editor display thread or main thread: the editor wants a window of this
  // size in pixels.
  virtual void RequestEditorSize(int widthPx, int heightPx) = 0;
  // Any thread: true when the editor's instance only mirrors the one the
  // host runs and saves, through its parameters; what it keeps besides them
  // (the A/B compare setting) would never reach the host.
  virtual bool MirrorsAnotherInstance() const { return false; }
};

}  // namespace trellis
