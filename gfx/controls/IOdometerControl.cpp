// Rolling digit display.
#include "gfx/controls/IOdometerControl.h"

#include <algorithm>
#include <cmath>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {

// Two points between the integer and the decimal digits, where the background
// prints the decimal point.
constexpr int kDecimalGapPt = 2;

}  // namespace

// Width holds digitCount digits, capped at kMaxDigits, plus a 2 point gap when there are decimals:
// 4 digits of 9 points with one decimal give 38. Height is one frame of the strip.
IOdometerControl::IOdometerControl(float x, float y, int digitWidthPt, const IBitmap& bitmap, int digitCount,
                                   int decimalCount)
    : IControl(IRECT(x, y,
                     x + float(digitWidthPt * std::clamp(digitCount, 0, kMaxDigits) +
                               (decimalCount > 0 ? kDecimalGapPt : 0)),
                     y + float(bitmap.N > 0 ? bitmap.H / bitmap.N : bitmap.H))),
      mDigitBitmap(bitmap),
      mDigitCount(std::clamp(digitCount, 0, kMaxDigits)),
      mDecimalCount(decimalCount),
      mDigitWidthPt(digitWidthPt),
      mDigitHeightPt(bitmap.N > 0 ? bitmap.H / bitmap.N : bitmap.H),
      mFrameCount(std::max(1, bitmap.N)) {}

bool IOdometerControl::SetDisplayValue(double value) {
  const int n = mDigitCount, frames = mFrameCount;
  const std::array<int, kMaxDigits> before = mDigitFrames;
  // Decimals become whole digits: 12.34 with two decimals gives 1234; the sign is dropped.
  const double v = std::fabs(value) * std::pow(10.0, mDecimalCount);
  // A strip of any multiple of ten frames above ten rolls; any other count shows each digit at
  // rest.
  const bool rolling = frames > 10 && frames % 10 == 0;
  for (int i = 0; i < n; ++i) {
    const double place = std::pow(10.0, n - 1 - i);
    long long frame = 0;
    if (rolling) {
      // In hundredths of this position's unit: the digit, and how far the
      // position below has come. The last tenth rolls towards the next digit.
      const long long hundredths = (long long)(v * 100.0 / place);
      const long long r = hundredths % 1000;
      const long long digit = r / 100, below = r % 100;
      long long u = 100 * digit;
      // Example with 100 frames: digit 3 with below 95 gives u 350 and frame 35, half way to 4;
      // below 89 or less keeps frame 30.
      if (below > 89) u += 10 * (below - 90);
      frame = (long long)(double(u) / 1000.0 * double(frames));
    } else {
      // At rest: the digit at this place, so 1234 over four digits shows 2 at the hundreds.
      frame = (long long)(v / place) % 10;
    }
    mDigitFrames[size_t(i)] = int(std::clamp<long long>(frame, 0, frames - 1));
  }
  return mDigitFrames != before;
}

void IOdometerControl::Draw(IGfxContext& g) {
  for (int i = 0; i < mDigitCount; ++i) {
    float x = mRECT.L + float(mDigitWidthPt * i);
    // Decimal digits are the last mDecimalCount positions, shifted 2 points right past the printed
    // decimal point.
    if (i >= mDigitCount - mDecimalCount) x += float(kDecimalGapPt);
    const IRECT digit(x, mRECT.T, x + float(mDigitWidthPt), mRECT.T + float(mDigitHeightPt));
    g.DrawBitmap(mDigitBitmap, digit, mDigitFrames[size_t(i)] + 1, &mBlend);
  }
}

void IOdometerControl::OnRescale() {
  if (GetUI() && mDigitBitmap.IsValid()) mDigitBitmap = GetUI()->GetScaledBitmap(mDigitBitmap);
}

}  // namespace trellis::gfx
