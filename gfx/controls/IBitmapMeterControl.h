// A film-strip level meter fed by messages from the audio side: instant rise,
// a short peak hold, then an exponential fall of 60 dB per release time; the
// level in dB goes through a meter map to the frame shown.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/controls/IBitmapControl.h"
#include "gfx/controls/MeterMap.h"

namespace trellis::gfx {

template <int NVALUES = 1>
class IBitmapMeterControl : public IBitmapControl {
 public:
  // -180 dB: far below anything the maps show, yet finite in dB.
  static constexpr double kFloorLinear = 1.0000000000000007e-9;
  // Byte offsets in the meter message: tag, channel count, channel offset, then floats.
  static constexpr int kChannelCountOffset = 4;
  static constexpr int kFirstValueOffset = 12;
  static constexpr int kMinMessageBytes = 16;

  IBitmapMeterControl(float x, float y, const IBitmap& bitmap, const MeterMap& map)
      : IBitmapControl(IRECT::MakeXYWH(x, y, float(bitmap.W), float(bitmap.H / std::max(1, bitmap.N))), bitmap),
        mMeterMap(map),
        mLastUpdateS(NowSeconds()) {
    static_assert(NVALUES == 1, "the meter shows one level");
  }

  // Idle timer thread (under the display lock). msgTag 0 carries a meter
  // message; its first float of channel 0 is a linear level.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override {
    if (msgTag != 0 || IsDisabled()) return;
    double level = 0.0;
    if (dataSize >= kMinMessageBytes && data) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      int32_t channels = 0;
      std::memcpy(&channels, bytes + kChannelCountOffset, sizeof channels);
      if (channels <= 0) {
        level = mFloor;
      } else {
        float first = 0.f;
        std::memcpy(&first, bytes + kFirstValueOffset, sizeof first);
        level = double(first);
      }
    }
    ApplyLevel(level, NowSeconds());
  }

  // The ballistics for one input level at time nowS (seconds, monotonic).
  void ApplyLevel(double levelLinear, double nowS) {
    const double dt = std::min(nowS - mLastUpdateS, 0.1);  // a long silence falls 20 dB at most
    mLastUpdateS = nowS;
    bool holding;
    if (levelLinear >= mPeak) {
      mPeak = levelLinear;
      mHoldUntilS = nowS + double(mHoldMs) / 1000.0;
      holding = true;
    } else {
      holding = nowS < mHoldUntilS;
    }
    double factor;
    if (dt <= 0.0) {
      factor = 1.0;
    } else if (mReleaseMs <= 0.f) {
      factor = 0.0;
    } else {
      // 0.001 is -60 dB: the level falls 60 dB per release time.
      factor = std::clamp(std::pow(0.001, dt / (double(mReleaseMs) / 1000.0)), 0.0, 1.0);
    }
    const double decayed = mLevel * factor;
    if (holding) {
      mLevel = std::max({mFloor, mPeak, decayed});
    } else {
      mPeak = mFloor;
      mLevel = std::max({mFloor, levelLinear, decayed});
    }
    // 20 / ln 10: decibels from the natural logarithm.
    const double dB = mLevel < 1e-26 ? -1000.0 : 8.685889638065037 * std::log(mLevel);
    // Redrawn only when the film strip shows another frame: a level that
    // moves within one frame (a steady signal) costs no drawing at all.
    const int shown = FrameForValue(mBitmap.N, GetValue(0));
    SetValue(MeterPosition(mMeterMap, dB + double(mDbOffset)), 0);
    if (FrameForValue(mBitmap.N, GetValue(0)) != shown) SetDirty(false);
  }

  // Replaces the map; the level state stays, so the next message shows the
  // same level through the new map.
  void SetMeterMap(const MeterMap& map) { mMeterMap = map; }
  const MeterMap& GetMeterMap() const { return mMeterMap; }
  double GetLevel() const { return mLevel; }

  static double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }

 private:
  double mFloor = kFloorLinear;
  MeterMap mMeterMap;
  float mReleaseMs = 300.f;
  float mHoldMs = 50.f;
  float mDbOffset = 0.f;
  double mLevel = kFloorLinear;
  double mPeak = kFloorLinear;
  double mHoldUntilS = 0.0;
  double mLastUpdateS;
};

}  // namespace trellis::gfx
