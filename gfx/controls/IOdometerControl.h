// A number display built from digit frames that roll into the next digit as
// the value approaches a carry, like a mechanical counter. It shows a value in
// its own unit (microseconds, milliseconds, percent) pushed by the plug-in.
#pragma once

#include <array>

#include "gfx/IControl.h"

namespace trellis::gfx {

class IOdometerControl : public IControl {
 public:
  static constexpr int kMaxDigits = 8;

  // `bitmap` is a vertical strip: 10 frames (one per digit) or 10 per digit
  // (frame 10 d shows d at rest, 10 d + 1 ... 10 d + 9 roll it towards d + 1).
  IOdometerControl(float x, float y, int digitWidthPt, const IBitmap& bitmap, int digitCount, int decimalCount);

  // Idle timer thread (under the display lock).
  // Returns whether any digit's frame changed, so that callers redraw only then.
  bool SetDisplayValue(double value);
  // Display timer thread.
  void Draw(IGfxContext& g) override;
  void OnRescale() override;

  int DigitFrame(int position) const { return mDigitFrames[size_t(position)]; }
  int DigitCount() const { return mDigitCount; }

 private:
  IBitmap mDigitBitmap;
  int mDigitCount;
  int mDecimalCount;
  int mDigitWidthPt;
  int mDigitHeightPt;
  int mFrameCount;
  std::array<int, kMaxDigits> mDigitFrames{};
};

}  // namespace trellis::gfx
