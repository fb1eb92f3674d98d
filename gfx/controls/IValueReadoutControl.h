// The small label that tells a control's value while it is dragged, wheeled
// or hovered: the text in the editor's font on a dark plate, beside the
// control and always wholly inside the editor. Its text keeps a legible pixel
// size at every draw scale. The graphics context owns the one readout of an
// editor, draws it above the controls and decides when it shows (see
// IGfxContext::SetValueTextFunc).
#pragma once

#include <string>

#include "gfx/IControl.h"

namespace trellis::gfx {

class IValueReadoutControl : public IControl {
 public:
  IValueReadoutControl();

  // Shows `text` beside `target` (editor points) in an editor of w x h points.
  // Marks only what changed: the old plate's area and the new one.
  void Show(const IRECT& target, const std::string& text, float editorW, float editorH);
  void Close();
  bool IsShown() const { return mShown; }
  const std::string& GetReadoutText() const { return mReadoutText; }
  const IRECT& GetTarget() const { return mTarget; }

  void Draw(IGfxContext& g) override;

 private:
  IText PlateText() const;

  std::string mReadoutText;
  IRECT mTarget;
  bool mShown = false;
};

}  // namespace trellis::gfx
