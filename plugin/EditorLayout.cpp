// Vantor's editor layout.
#include "plugin/EditorLayout.h"

#include <algorithm>
#include <cmath>

#include "gfx/controls/IBGridQuillmereKnobControl.h"
#include "gfx/controls/IBKnobControl.h"
#include "gfx/controls/IBRatioMapControl.h"
#include "gfx/controls/IBSwitchControl.h"
#include "gfx/controls/IBitmapControl.h"
#include "gfx/controls/IBitmapMeterControl.h"
#include "gfx/controls/IOdometerControl.h"
#include "gfx/controls/IRasterScaleCornerDragControl.h"
#include "plugin/DisplayScale.h"
#include "plugin/ParameterTable.h"

namespace quillmere::editor {

using namespace trellis::gfx;

namespace {

// Bounds for the stored display scale that LoadEditorDrawScale clamps to.
constexpr float kMinDrawScale = 0.5f;
constexpr float kMaxDrawScale = 4.f;
// The same gearing is passed to every knob and slider control below.
constexpr double kKnobGearing = 4.0;
// The grid knob bitmap holds 136 frames laid out in 12 columns, shared by the three grid knobs.
constexpr int kGridKnobFrames = 136;
constexpr int kGridKnobColumns = 12;
constexpr int kDigitWidthPt = 14;

using Meter = IBitmapMeterControl<1>;

// A function-local static builds the style once, so the control's construction and its later
// layout both get the same object.
const IText& VersionTextStyle() {
  static const IText style(12.f, IColor(255, 60, 50, 45), "Roboto-Regular", kAlignFar, kVAlignMiddle);
  return style;
}

}  // namespace

// A missing preference gives 1. NaN is checked on its own because std::clamp would pass NaN
// through, since every comparison with it is false. Otherwise 6.0 becomes 4 and 0.2 becomes 0.5.
float LoadEditorDrawScale() {
  float scale = 1.f;
  if (!prefs::LoadDisplayScale(kPrefsIdentifier, scale)) return 1.f;
  if (std::isnan(scale)) return kMinDrawScale;
  return std::clamp(scale, kMinDrawScale, kMaxDrawScale);
}

// The rectangle takes the measured size, with its left edge at `left` and its height centred on
// centreY. For a measured height of 14 at centreY 30 it spans y 23 to 37.
void UpdateHeaderTextLayout(IGfxContext& g, ITextControl& control, const IText& style, float centreY, float left) {
  IRECT measured;
  g.MeasureText(style, control.GetStr(), measured);
  const float w = measured.W(), h = measured.H();
  control.SetTargetAndDrawRECTs(IRECT(left, centreY - h / 2.f, left + w, centreY + h / 2.f));
  control.OnMouseOut();  // clears the mouse-is-over flag
  control.OnResize();
}

// Called by the meter-source switch with itself. It does nothing without a UI or a meter tagged
// kLowerMeterTag. A value above 0.5 selects the gain-reduction map.
void ApplyMeterSourceSwitch(IControl* meterSwitch) {
  if (!meterSwitch || !meterSwitch->GetUI()) return;
  auto* meter = dynamic_cast<Meter*>(meterSwitch->GetUI()->GetControlWithTag(kLowerMeterTag));
  if (!meter) return;
  meter->SetMeterMap(meterSwitch->GetValue(0) > 0.5 ? kGainReductionMeterMap : kDefaultMeterMap);
}

// Each display is looked up by tag, and any tag without an odometer is skipped.
void UpdateNumberDisplays(IGfxContext& g, double attackUs, double releaseMs, double impetusPercent) {
  const std::pair<int, double> displays[] = {
      {kAttackDisplayTag, attackUs}, {kReleaseDisplayTag, releaseMs}, {kImpetusDisplayTag, impetusPercent}};
  for (const auto& [tag, value] : displays) {
    // Fed every idle tick: a display whose digits stand still costs no frame.
    auto* odometer = dynamic_cast<IOdometerControl*>(g.GetControlWithTag(tag));
    if (odometer && odometer->SetDisplayValue(value)) odometer->SetDirty(false);
  }
}

// meterMode 1 starts the lower meter on the gain-reduction map, the same choice
// ApplyMeterSourceSwitch makes when its switch is on.
void LayoutEditor(IGfxContext& g, int meterMode) {
  g.EnableMouseOver(true);
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  // The second argument is each bitmap's frame count.
  const IBitmap background = g.LoadBitmap("vantor_bg2.png", 1);
  const IBitmap knob = g.LoadBitmap("knob.png", 1);
  const IBitmap smallKnob = g.LoadBitmap("smallknob.png", 136);
  const IBitmap button = g.LoadBitmap("button.png", 2);
  const IBitmap meterSource = g.LoadBitmap("outgr.png", 2);
  const IBitmap ratio = g.LoadBitmap("ratiostack.png", 5);
  const IBitmap topSlide = g.LoadBitmap("top_slide.png", 100);
  const IBitmap botSlide = g.LoadBitmap("bot_slide.png", 100);
  const IBitmap topMeter = g.LoadBitmap("topVU.png", 121);
  const IBitmap botMeter = g.LoadBitmap("botVU.png", 121);
  const IBitmap digits = g.LoadBitmap("numberstack.png", 100);

  g.AttachControl(new IBitmapControl(0.f, 0.f, background));

  // The version control starts as a zero-size rectangle and only gets its real size from the
  // measured text after it is attached.
  auto* version = new ITextControl(IRECT(kVersionLeft, kVersionCentreY, kVersionLeft, kVersionCentreY), kVersionText,
                                   VersionTextStyle(), COLOR_TRANSPARENT, false);
  g.AttachControl(version);
  UpdateHeaderTextLayout(g, *version, VersionTextStyle(), kVersionCentreY, kVersionLeft);

  g.AttachControl(new IBRatioMapControl(363.f, 65.f, ratio, kRatio));
  // Only this switch takes a callback, so changing it re-points the lower meter's map; it goes in
  // the "Meter" group with tag -1.
  g.AttachControl(new IBQuillmereSwitchControl(596.f, 77.f, meterSource, kMeter, ApplyMeterSourceSwitch), -1, "Meter");
  g.AttachControl(new IBQuillmereSwitchControl(26.f, 209.f, button, kHiRes));
  g.AttachControl(new IBQuillmereSwitchControl(613.f, 28.f, button, kSidechain));
  g.AttachControl(new IBQuillmereSwitchControl(613.f, 205.f, button, kAutoMakeup));

  // Positions and parameters are matched by index.
  const std::pair<float, float> gridKnobAt[] = {{113.f, 19.f}, {250.f, 82.f}, {113.f, 146.f}};
  const int gridKnobParams[] = {kAttack, kRelease, kImpetus};
  for (int i = 0; i < 3; ++i) {
    // The control's bounds come from the top-left point, the bitmap and the column count.
    const IRECT bounds = IBGridQuillmereKnobControl::CellBoundsAt(gridKnobAt[i].first, gridKnobAt[i].second, knob,
                                                                  kGridKnobColumns);
    g.AttachControl(new IBGridQuillmereKnobControl(bounds, knob, gridKnobParams[i], kGridKnobFrames,
                                                   kGridKnobColumns, kVertical, kKnobGearing));
  }

  g.AttachControl(new IBQuillmereKnobControl(422.f, 5.f, topSlide, kThreshold, kHorizontal, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(424.f, 197.f, botSlide, kCompensation, kHorizontal, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(344.f, 201.f, smallKnob, kParallel, kVertical, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(344.f, 17.f, smallKnob, kDetectorHPF, kVertical, kKnobGearing));

  // The meters are tagged so that ApplyMeterSourceSwitch can find the lower one.
  g.AttachControl(new Meter(460.f, 50.f, topMeter, kDefaultMeterMap), kUpperMeterTag);
  g.AttachControl(new Meter(460.f, 135.f, botMeter, meterMode == 1 ? kGainReductionMeterMap : kDefaultMeterMap),
                  kLowerMeterTag);

  // The odometers are tagged for UpdateNumberDisplays: four digits for attack and release, three
  // for impetus.
  g.AttachControl(new IOdometerControl(199.f, 52.f, kDigitWidthPt, digits, 4, 0), kAttackDisplayTag);
  g.AttachControl(new IOdometerControl(204.f, 116.f, kDigitWidthPt, digits, 4, 0), kReleaseDisplayTag);
  g.AttachControl(new IOdometerControl(199.f, 179.f, kDigitWidthPt, digits, 3, 0), kImpetusDisplayTag);

  g.AttachControl(new IRasterScaleCornerDragControl());
}

}  // namespace quillmere::editor
