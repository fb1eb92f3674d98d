// A notice that fills its bounds: a few lines of text centred on a plain
// background, made smaller until the widest line fits. An editor shows it in
// place of its controls when it cannot show them.
#pragma once

#include <string>
#include <vector>

#include "gfx/IControl.h"

namespace trellis::gfx {

class IMessageControl : public IControl {
 public:
  IMessageControl(const IRECT& bounds, std::vector<std::string> lines, const IText& text, const IColor& background);

  // Display timer thread.
  void Draw(IGfxContext& g) override;

  const std::vector<std::string>& GetLines() const { return mLines; }

 private:
  std::vector<std::string> mLines;
  IColor mBackground;
};

}  // namespace trellis::gfx
