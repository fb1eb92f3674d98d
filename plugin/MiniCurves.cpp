// The two curves a host may draw for Vantor in its mixer or device strip: the
// static transfer curve (output over input level, for the current Threshold,
// Ratio, Compensation and Auto Makeup; Parallel and Impetus left out, and All
// In drawn at 12:1, the ratio it rests on; TransferCurve.h, which the editor
// draws too) and the gain reduction of the last seconds, from the history the
// audio thread keeps (GainReductionHistory.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "plugin/vantor.h"

namespace {

enum Curve : uint32_t { kTransfer = 0, kGainReduction = 1, kNumCurves };

// Ranges used when the host has none for that kind of curve.
constexpr clap_mini_curve_display_curve_hints kTransferDefaults = {-60.0, 0.0, -60.0, 20.0};
constexpr clap_mini_curve_display_curve_hints kGainReductionDefaults = {-4.0, 0.0, -30.0, 0.0};

uint16_t ToDisplay(double y, const clap_mini_curve_display_curve_hints& h) {
  const double unit = std::clamp((y - h.y_min) / (h.y_max - h.y_min), 0.0, 1.0);
  return static_cast<uint16_t>(std::lround(unit * 65535.0));
}

double XAt(uint32_t i, uint32_t count, const clap_mini_curve_display_curve_hints& h) {
  return count > 1 ? h.x_min + (h.x_max - h.x_min) * i / (count - 1) : h.x_max;
}

}  // namespace

uint32_t vantor::MiniCurveCount() const noexcept { return kNumCurves; }

bool vantor::MiniCurveAxisNames(uint32_t index, const char** x, const char** y) const noexcept {
  if (index == kTransfer) {
    *x = "Input level (dB)";
    *y = "Output level (dB)";
    return true;
  }
  if (index == kGainReduction) {
    *x = "Time (s)";
    *y = "Gain reduction (dB)";
    return true;
  }
  return false;
}

quillmere::TransferCurve vantor::CurrentTransferCurve(bool live) const {
  // The targets the signal path glides to (the host's modulation included).
  return quillmere::TransferCurve::For(mThresholdTarget, mRatio, mAllIn,
                                       live ? mAllInBoostShown.load(std::memory_order_relaxed) : 0.0,
                                       mCompensationTarget, mAutoMakeupOn);
}

// What the signal path settles to for a steady level, "All In" at rest.
double vantor::StaticOutputDb(double inputDb) const { return CurrentTransferCurve(false).OutputDb(inputDb); }

bool vantor::RenderMiniCurve(uint32_t index, clap_mini_curve_display_curve_data& curve) noexcept {
  if (index == kTransfer) {
    clap_mini_curve_display_curve_hints h = kTransferDefaults;
    MiniCurveHints(CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TRANSFER_CURVE, h);
    curve.curve_kind = CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_TRANSFER_CURVE;
    for (uint32_t i = 0; i < curve.values_count; ++i)
      curve.values[i] = ToDisplay(StaticOutputDb(XAt(i, curve.values_count, h)), h);
    return true;
  }
  if (index != kGainReduction) return false;
  clap_mini_curve_display_curve_hints h = kGainReductionDefaults;
  MiniCurveHints(CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_REDUCTION, h);
  curve.curve_kind = CLAP_MINI_CURVE_DISPLAY_CURVE_KIND_GAIN_REDUCTION;
  // x is time in seconds, 0 being now; the entries, newest first, each cover
  // the frames they were merged from. Before the history starts it reads 0 dB.
  struct Span {
    double endSeconds;  // how far back this entry reaches
    double db;
  };
  const double rate = GetSampleRate();
  const double reach = std::max(0.0, -h.x_min);
  std::vector<Span> spans;
  double back = 0.0;
  mGainReductionHistory.VisitNewestFirst([&](uint32_t frames, double db) {
    back += frames / rate;
    spans.push_back({back, db});
    return back < reach;
  });
  size_t s = 0;
  for (uint32_t k = 0; k < curve.values_count; ++k) {
    // From now backwards, so the walk through the spans only moves forward.
    const uint32_t i = curve.values_count - 1 - k;
    const double age = std::max(0.0, -XAt(i, curve.values_count, h));
    while (s < spans.size() && spans[s].endSeconds < age) ++s;
    curve.values[i] = ToDisplay(s < spans.size() ? spans[s].db : 0.0, h);
  }
  return true;
}

void vantor::OnHostBlockEnd(int nFrames) {
  PublishGainAdjustment(mGainReductionDb);
  mGainReductionHistory.Add(mGainReductionDb, static_cast<uint32_t>(nFrames),
                            {mBlockPeaks.input, mBlockPeaks.detector, mBlockPeaks.output});
  mBlockPeaks = {};
  mAllInBoostShown.store(mBoost, std::memory_order_relaxed);
}
