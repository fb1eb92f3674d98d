// Vantor's editor layout.
#include "plugin/editor/EditorLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "gfx/controls/IBGridQuillmereKnobControl.h"
#include "gfx/controls/IBKnobControl.h"
#include "gfx/controls/IBRatioMapControl.h"
#include "gfx/controls/IBSwitchControl.h"
#include "gfx/controls/IBitmapControl.h"
#include "gfx/controls/IBitmapMeterControl.h"
#include "gfx/controls/IMessageControl.h"
#include "gfx/controls/IOdometerControl.h"
#include "gfx/controls/IRasterScaleCornerDragControl.h"
#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/GraphPanel.h"
#include "plugin/ParameterTable.h"
#include "trellis/paths/ResourceLookup.h"

namespace quillmere::editor {

using namespace trellis::gfx;

namespace {

// A remembered scale outside these bounds is clamped, so 6 becomes 4 and 0.2 becomes 0.5.
constexpr float kMinDrawScale = 0.5f;
constexpr float kMaxDrawScale = 4.f;
// Every knob and slider below gets the same gearing, so they all respond alike to a drag.
constexpr double kKnobGearing = 4.0;
// The large knobs' artwork is one bitmap holding 136 frames in 12 columns. It is loaded as a
// single frame, and the grid control splits it into cells.
constexpr int kGridKnobFrames = 136;
constexpr int kGridKnobColumns = 12;
// Width given to each odometer for one digit.
constexpr int kDigitWidthPt = 14;

using Meter = IBitmapMeterControl<1>;

constexpr const char* kFontID = "Roboto-Regular";
// The message about missing artwork cannot rely on the shipped font.
constexpr const char* kFallbackFontID = "Vantor-Fallback";
// Generic family asked for only when the shipped font fails, so the missing-artwork message can
// still be drawn.
constexpr const char* kFallbackFontFamily = "sans-serif";
constexpr const char* kReinstall = "\u2014 reinstall the plug-in";

// Built once on first use and shared by the version control's constructor and its layout, so both
// use the same style.
const IText& VersionTextStyle() {
  static const IText style(12.f, IColor(255, 60, 50, 45), "Roboto-Regular", kAlignFar, kVAlignMiddle);
  return style;
}

}  // namespace

// Returns 1 when the file is absent or rejected. LoadDisplayScale already refuses non-positive and
// non-finite values, so the clamp is what keeps the result within 0.5 to 4.
float LoadEditorDrawScale() {
  float scale = 1.f;
  if (!prefs::LoadDisplayScale(kPrefsIdentifier, scale)) return 1.f;
  if (std::isnan(scale)) return kMinDrawScale;
  return std::clamp(scale, kMinDrawScale, kMaxDrawScale);
}

// Sizes the control to its measured text, anchored at `left` and centred on `centreY`. Text 40
// wide and 14 high, with centreY 11 and left 100, gives the rect 100,4 to 140,18.
void UpdateHeaderTextLayout(IGfxContext& g, ITextControl& control, const IText& style, float centreY, float left) {
  IRECT measured;
  g.MeasureText(style, control.GetStr(), measured);
  const float w = measured.W(), h = measured.H();
  control.SetTargetAndDrawRECTs(IRECT(left, centreY - h / 2.f, left + w, centreY + h / 2.f));
  control.OnMouseOut();  // clears the mouse-is-over flag
  control.OnResize();
}

// Callback of the Meter switch. It looks the lower meter up by tag on each call and sets its map
// from the switch, a value above 0.5 meaning gain reduction. It does nothing while the switch has
// no UI.
void ApplyMeterSourceSwitch(IControl* meterSwitch) {
  if (!meterSwitch || !meterSwitch->GetUI()) return;
  auto* meter = dynamic_cast<Meter*>(meterSwitch->GetUI()->GetControlWithTag(kLowerMeterTag));
  if (!meter) return;
  meter->SetMeterMap(meterSwitch->GetValue(0) > 0.5 ? kGainReductionMeterMap : kDefaultMeterMap);
}

void UpdateNumberDisplays(IGfxContext& g, double attackUs, double releaseMs, double impetusPercent) {
  const std::pair<int, double> displays[] = {
      {kAttackDisplayTag, attackUs}, {kReleaseDisplayTag, releaseMs}, {kImpetusDisplayTag, impetusPercent}};
  for (const auto& [tag, value] : displays) {
    // Fed every idle tick: a display whose digits stand still costs no frame.
    auto* odometer = dynamic_cast<IOdometerControl*>(g.GetControlWithTag(tag));
    if (odometer && odometer->SetDisplayValue(value)) odometer->SetDirty(false);
  }
}

// Trailing slashes are trimmed, but a lone "/" is kept. An empty folder, a folder that is not a
// directory, or an empty failure list gives the generic wording. Otherwise one file is named or
// the count is given, so three failures read "3 of its files".
std::vector<std::string> ArtworkProblemLines(const std::vector<std::string>& failed, const std::string& resourceDir) {
  std::string folder = resourceDir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return {"Vantor cannot find its artwork (Vantor.resources beside Vantor.clap)", kReinstall};
  std::error_code error;
  // The error_code overload throws nothing; an error there is treated as "not a directory".
  if (!std::filesystem::is_directory(folder, error) || failed.empty()) {
    return {"Vantor cannot find its artwork in", folder, kReinstall};
  }
  const std::string what = failed.size() == 1 ? failed.front() : std::to_string(failed.size()) + " of its files";
  return {"Vantor cannot load " + what + " from", folder, kReinstall};
}

namespace {

// Shown in place of the controls: what is missing and where it was looked for.
std::string ShowArtworkProblem(IGfxContext& g, const std::vector<std::string>& failed, bool fontLoaded) {
  std::string resourceDir;
  trellis::BundleResourcePath(resourceDir);
  const std::vector<std::string> lines = ArtworkProblemLines(failed, resourceDir);
  std::string message;
  // The lines joined with single spaces form the one-line text returned for the log.
  for (const std::string& line : lines) message += (message.empty() ? "" : " ") + line;

  const char* font = kFontID;
  if (!fontLoaded) {
    // Without any font the background alone shows; the log still tells.
    g.LoadFont(kFallbackFontID, kFallbackFontFamily, kTextStyleNormal);
    font = kFallbackFontID;
  }
  const IText style(16.f, IColor(255, 40, 40, 40), font);
  // Covers the whole editor at its base height, in place of every other control.
  g.AttachControl(new IMessageControl(IRECT(0.f, 0.f, float(kEditorWidthPt), float(kEditorHeightPt)), lines, style,
                                      IColor(255, 236, 236, 232)));
  return message;
}

}  // namespace

// Returns an empty string once the full layout is attached. If the font or any bitmap fails, only
// the message control is attached and the joined message is returned; the caller decides on the
// preset bar and the log from that.
std::string LayoutEditor(IGfxContext& g, int meterMode, GraphSource* graph, bool graphShown) {
  g.EnableMouseOver(true);
  const bool fontLoaded = g.LoadFont(kFontID, "Roboto-Regular.ttf");

  std::vector<std::string> failed;
  // The font failure joins the bitmap failures, so the message names it or counts it with them.
  if (!fontLoaded) failed.emplace_back("Roboto-Regular.ttf");
  // Decoding the artwork is most of an editor's opening time: the files are
  // decoded side by side first, and the loads below find them ready.
  static constexpr const char* kArtwork[] = {"vantor_bg2.png", "knob.png",      "smallknob.png", "button.png",
                                             "outgr.png",      "ratiostack.png", "top_slide.png", "bot_slide.png",
                                             "topVU.png",      "botVU.png",      "numberstack.png"};
  g.PreloadBitmaps(kArtwork);
  // Records every failed name instead of stopping at the first, so the message can give the count.
  auto load = [&](const char* name, int frames) {
    IBitmap bitmap = g.LoadBitmap(name, frames);
    if (!bitmap.IsValid()) failed.emplace_back(name);
    return bitmap;
  };
  const IBitmap background = load("vantor_bg2.png", 1);
  const IBitmap knob = load("knob.png", 1);
  const IBitmap smallKnob = load("smallknob.png", 136);
  const IBitmap button = load("button.png", 2);
  const IBitmap meterSource = load("outgr.png", 2);
  const IBitmap ratio = load("ratiostack.png", 5);
  const IBitmap topSlide = load("top_slide.png", 100);
  const IBitmap botSlide = load("bot_slide.png", 100);
  const IBitmap topMeter = load("topVU.png", 121);
  const IBitmap botMeter = load("botVU.png", 121);
  const IBitmap digits = load("numberstack.png", 100);
  if (!failed.empty()) return ShowArtworkProblem(g, failed, fontLoaded);

  // Attached first, so every later control draws over the background.
  g.AttachControl(new IBitmapControl(0.f, 0.f, background));

  // Starts as a zero-size rect at its anchor. Once it is attached, UpdateHeaderTextLayout gives it
  // its real size from the measured text.
  auto* version = new ITextControl(IRECT(kVersionLeft, kVersionCentreY, kVersionLeft, kVersionCentreY), kVersionText,
                                   VersionTextStyle(), COLOR_TRANSPARENT, false);
  g.AttachControl(version);
  UpdateHeaderTextLayout(g, *version, VersionTextStyle(), kVersionCentreY, kVersionLeft);

  g.AttachControl(new IBRatioMapControl(363.f, 65.f, ratio, kRatio));
  // Grouped as "Meter". Its callback swaps the lower meter's map when the switch changes.
  g.AttachControl(new IBQuillmereSwitchControl(596.f, 77.f, meterSource, kMeter, ApplyMeterSourceSwitch), -1, "Meter");
  g.AttachControl(new IBQuillmereSwitchControl(26.f, 209.f, button, kHiRes));
  g.AttachControl(new IBQuillmereSwitchControl(613.f, 28.f, button, kSidechain));
  g.AttachControl(new IBQuillmereSwitchControl(613.f, 205.f, button, kAutoMakeup));

  const std::pair<float, float> gridKnobAt[] = {{113.f, 19.f}, {250.f, 82.f}, {113.f, 146.f}};
  const int gridKnobParams[] = {kAttack, kRelease, kImpetus};
  // One grid knob each for attack, release and impetus, placed by cell bounds computed from the
  // shared knob bitmap.
  for (int i = 0; i < 3; ++i) {
    const IRECT bounds = IBGridQuillmereKnobControl::CellBoundsAt(gridKnobAt[i].first, gridKnobAt[i].second, knob,
                                                                  kGridKnobColumns);
    g.AttachControl(new IBGridQuillmereKnobControl(bounds, knob, gridKnobParams[i], kGridKnobFrames,
                                                   kGridKnobColumns, kVertical, kKnobGearing));
  }

  g.AttachControl(new IBQuillmereKnobControl(422.f, 5.f, topSlide, kThreshold, kHorizontal, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(424.f, 197.f, botSlide, kCompensation, kHorizontal, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(344.f, 201.f, smallKnob, kParallel, kVertical, kKnobGearing));
  g.AttachControl(new IBQuillmereKnobControl(344.f, 17.f, smallKnob, kDetectorHPF, kVertical, kKnobGearing));

  g.AttachControl(new Meter(460.f, 50.f, topMeter, kDefaultMeterMap), kUpperMeterTag);
  // The initial map follows meterMode, 1 meaning gain reduction, so the meter is right before the
  // switch callback ever runs.
  g.AttachControl(new Meter(460.f, 135.f, botMeter, meterMode == 1 ? kGainReductionMeterMap : kDefaultMeterMap),
                  kLowerMeterTag);

  // Four digits each for attack and release and three for impetus. The tags let
  // UpdateNumberDisplays find them.
  g.AttachControl(new IOdometerControl(199.f, 52.f, kDigitWidthPt, digits, 4, 0), kAttackDisplayTag);
  g.AttachControl(new IOdometerControl(204.f, 116.f, kDigitWidthPt, digits, 4, 0), kReleaseDisplayTag);
  g.AttachControl(new IOdometerControl(199.f, 179.f, kDigitWidthPt, digits, 3, 0), kImpetusDisplayTag);

  // Under the grip, which stays in the editor's corner however tall it is.
  if (graph) AttachGraph(g, *graph, graphShown);
  // Attached last, after the optional graph.
  g.AttachControl(new IRasterScaleCornerDragControl());
  return {};
}

}  // namespace quillmere::editor
