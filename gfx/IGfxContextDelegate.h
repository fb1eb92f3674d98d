// What the graphics context and its controls need from the plug-in side of the
// editor: gesture brackets and values towards the host, size negotiation, the
// layout function and the first push of parameter values.
//
// The editor delegate implements it next to trellis::IEditorDelegate, whose
// operations carry the same names and signatures. The operations are pure on
// purpose: a class deriving from both must define each one once (usually by
// forwarding to the IEditorDelegate version), so none silently stays a no-op.
#pragma once

namespace trellis::gfx {

class IGfxContext;

class IGfxContextDelegate {
 public:
  virtual ~IGfxContextDelegate() = default;

  // Display timer thread: a user gesture on parameter `paramIdx`.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;

  // Clamps a proposed editor size into the allowed range; true when it was inside.
  virtual bool ConstrainEditorResize(int& width, int& height) const = 0;
  // The editor window's size in pixels changed (or will).
  virtual bool EditorResizeFromUI(int widthPx, int heightPx, bool needsPlatformResize) = 0;

  // Main thread, while the window opens: attach the controls, then push values.
  virtual void LayoutUI(IGfxContext* graphics) = 0;
  virtual void OnUIOpen() = 0;

  // Display timer thread: a right-click on a parameter's control at (x, y),
  // pixels of the editor window. True when a menu (the host's) takes it from
  // here; false leaves it to typed entry.
  virtual bool OnParamContextMenu(int paramIdx, float xPx, float yPx) = 0;

  // The parameter's default, normalised to [0, 1]; false when there is no such parameter.
  virtual bool GetParamDefaultNormalized(int paramIdx, double& normalized) const = 0;
};

}  // namespace trellis::gfx
