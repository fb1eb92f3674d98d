// A control that shows a string on an optional background colour; it takes
// no input.
#pragma once

#include <string>

#include "gfx/IControl.h"

namespace trellis::gfx {

class ITextControl : public IControl {
 public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
               const IColor& background = COLOR_TRANSPARENT, bool setBoundsBasedOnStr = false);

  // Display timer thread.
  void Draw(IGfxContext& g) override;
  void OnInit() override;

  virtual void SetStr(const char* str);
  // printf-style, at most maxLength characters.
  virtual void SetStrFmt(int maxLength, const char* format, ...);
  virtual void ClearStr() { SetStr(""); }

  const char* GetStr() const { return mStr.c_str(); }
  // Measures the string and centres bounds of that size on the old centre.
  void SetBoundsBasedOnStr();

 protected:
  std::string mStr;
  IColor mBackgroundColor;
  bool mSetBoundsBasedOnStr;
};

}  // namespace trellis::gfx
