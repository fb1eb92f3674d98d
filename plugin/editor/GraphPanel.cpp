// The editor's graph (see GraphPanel.h).
#include "plugin/editor/GraphPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "plugin/editor/EditorLayout.h"

namespace quillmere::editor {

using namespace trellis::gfx;

namespace {

// The face's palette (tools/assets/ArtPalette.h), as the artwork paints it.
IColor Rgb(uint32_t rgb, int alpha = 255) {
  return IColor(alpha, int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff));
}
constexpr uint32_t kPanelTop = 0xe6e1d8, kPanelBottom = 0xd2cbc0;
constexpr uint32_t kEngraveDark = 0x9c948a, kEngraveLight = 0xf7f4ee;
constexpr uint32_t kAccent = 0xe0662a, kAccentGlow = 0xffa060, kAmber = 0xf3a53c;
constexpr uint32_t kGraphite = 0x2f2c2a, kGraphiteDark = 0x1a1817, kWindow = 0x171514;
constexpr uint32_t kCream = 0xf4efe6, kWindowText = 0xa89f95;

constexpr const char* kFontID = "Roboto-Regular";
constexpr const char* kMinus = "\xe2\x88\x92";

// The face's plate ends in kPanelBottom; the panel carries on from a shade
// between its two ends, so the seam reads as a fold, not a new surface.
IColor PlateColour() {
  const auto mix = [](uint32_t top, uint32_t bottom, int shift) {
    return int(((top >> shift & 0xff) + 2 * (bottom >> shift & 0xff)) / 3);
  };
  return IColor(255, mix(kPanelTop, kPanelBottom, 16), mix(kPanelTop, kPanelBottom, 8), mix(kPanelTop, kPanelBottom, 0));
}

IText Caption(float size, const IColor& colour, EAlign align = kAlignNear, EVAlign valign = kVAlignMiddle) {
  return IText(size, colour, kFontID, align, valign);
}

// A recessed window as the artwork paints its counter windows: a light rim
// below, the dark glass above.
void RecessRim(IGfxContext& g, const IRECT& r, float radius) {
  g.FillRoundRect(Rgb(kEngraveLight), r.GetTranslated(0.f, 0.8f), radius);
}

std::string DbText(int db) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", db < 0 ? kMinus : "", std::abs(db));
  return text;
}

std::string SpanText(double seconds) {
  char text[16];
  std::snprintf(text, sizeof text, seconds == std::floor(seconds) ? "%.0f s" : "%.1f s", seconds);
  return text;
}

// The layer bounds of a control: whole device pixels, so the cached picture
// goes back onto the surface without resampling.
IRECT LayerBounds(const IGfxContext& g, const IRECT& r) { return r.GetPixelAligned(g.GetBackingPixelScale()); }

// Runs `draw` with the clip narrowed to `r`, then puts the clip back.
template <typename Draw>
void Clipped(IGfxContext& g, const IRECT& r, Draw draw) {
  const IRECT previous = g.GetClipRECT();
  g.SetClipRegion(previous.Intersect(r));
  draw();
  g.SetClipRegion(previous);
}

}  // namespace

double GraphClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double NearestGraphSpan(double seconds) {
  if (!std::isfinite(seconds)) return kDefaultGraphSeconds;
  double best = kGraphSpans.front();
  for (double span : kGraphSpans)
    if (std::fabs(span - seconds) < std::fabs(best - seconds)) best = span;
  return best;
}

int EditorHeightPt(bool graphShown) { return kEditorHeightPt + (graphShown ? kGraphPanelHeightPt : 0); }

IRECT GraphToggleRECT() { return IRECT(262.f, 225.f, 330.f, 241.f); }
IRECT FaceCurveRECT() { return IRECT::MakeXYWH(22.f, 92.f, 60.f, 60.f); }
IRECT GraphPanelRECT() {
  return IRECT(0.f, float(kEditorHeightPt), float(kEditorWidthPt), float(kEditorHeightPt + kGraphPanelHeightPt));
}
IRECT HistoryWindowRECT() {
  const IRECT p = GraphPanelRECT();
  return IRECT(14.f, p.T + 12.f, 548.f, p.B - 12.f);
}
IRECT TransferWindowRECT() {
  const IRECT p = GraphPanelRECT();
  return IRECT(560.f, p.T + 12.f, 686.f, p.B - 12.f);
}

// ---------------------------------------------------------------- the toggle on the face

GraphToggleControl::GraphToggleControl(GraphSource& source) : IControl(GraphToggleRECT()), mSource(source) {}

bool GraphToggleControl::IsDirty() const {
  return IControl::IsDirty() || int(mSource.GraphShown()) != mDrawnShown;
}

void GraphToggleControl::Draw(IGfxContext& g) {
  const bool shown = mSource.GraphShown();
  mDrawnShown = int(shown);
  const IRECT& r = mRECT;
  RecessRim(g, r, 3.f);
  g.FillRoundRect(Rgb(kGraphiteDark), r, 3.f);
  const IColor text = GetMouseIsOver() || shown ? Rgb(kCream) : Rgb(kWindowText);
  g.DrawText(Caption(10.5f, text, kAlignCenter), "GRAPH", IRECT(r.L + 4.f, r.T, r.R - 14.f, r.B));
  // The chevron points to where the panel goes: down to open it, up to close it.
  const float cx = r.R - 10.f, cy = r.MH(), w = 3.6f, h = 2.2f;
  const IColor chevron = shown ? Rgb(kAccent) : text;
  if (shown)
    g.FillTriangle(chevron, cx - w, cy + h, cx + w, cy + h, cx, cy - h);
  else
    g.FillTriangle(chevron, cx - w, cy - h, cx + w, cy - h, cx, cy + h);
}

void GraphToggleControl::OnMouseDown(float, float, const IMouseMod& mod) {
  if (mod.R) return;
  mSource.RequestGraphShown(!mSource.GraphShown());
}

// ---------------------------------------------------------------- the curve on the face

FaceCurveControl::FaceCurveControl(GraphSource& source) : IControl(FaceCurveRECT()), mSource(source) {
  SetIgnoreMouse(true);
}

bool FaceCurveControl::IsDirty() const {
  return IControl::IsDirty() || !mDrawnOnce || !(mSource.CurrentTransferCurve(false) == mDrawn);
}

void FaceCurveControl::Draw(IGfxContext& g) {
  // The artwork's emblem (tools/assets/BackgroundArt.cpp), with the curve of
  // the current settings: input and output from -60 to 0 dB.
  const TransferCurve curve = mSource.CurrentTransferCurve(false);
  mDrawn = curve;
  mDrawnOnce = true;
  const IRECT& r = mRECT;
  const float left = r.L, top = r.T, size = r.W();
  g.FillRoundRect(Rgb(kGraphite), r, 4.f);
  for (int i = 1; i < 4; ++i) {
    const float at = size * float(i) / 4.f;
    g.DrawLine(Rgb(kWindowText, 64), left + at, top + 3.f, left + at, top + size - 3.f, nullptr, 0.4f);
    g.DrawLine(Rgb(kWindowText, 64), left + 3.f, top + at, left + size - 3.f, top + at, nullptr, 0.4f);
  }
  const float inset = 7.f, x0 = left + inset, y0 = top + size - inset, span = size - 2.f * inset;
  IStrokeOptions dashed;
  dashed.dash.lengths[0] = dashed.dash.lengths[1] = 1.5f;
  dashed.dash.count = 2;
  g.PathClear();
  g.PathMoveTo(x0, y0);
  g.PathLineTo(x0 + span, y0 - span);
  g.PathStroke(Rgb(kWindowText, 140), 0.7f, dashed);

  const auto x = [&](double db) { return x0 + float((db - kGraphFloorDb) / -kGraphFloorDb) * span; };
  const auto y = [&](double db) { return y0 - float((db - kGraphFloorDb) / -kGraphFloorDb) * span; };
  IStrokeOptions round;
  round.capOption = kCapRound;
  round.joinOption = kJoinRound;
  Clipped(g, r.GetPadded(-1.f), [&] {
    g.PathClear();
    g.PathMoveTo(x(kGraphFloorDb), y(curve.OutputDb(kGraphFloorDb)));
    if (curve.thresholdDb > kGraphFloorDb && curve.thresholdDb < 0.0)
      g.PathLineTo(x(curve.thresholdDb), y(curve.OutputDb(curve.thresholdDb)));
    g.PathLineTo(x(0.0), y(curve.OutputDb(0.0)));
    g.PathStroke(Rgb(kAccent), 1.6f, round);
  });
}

// ---------------------------------------------------------------- the panel's plate

GraphPanelControl::GraphPanelControl() : IControl(GraphPanelRECT()) { SetIgnoreMouse(true); }

void GraphPanelControl::Draw(IGfxContext& g) {
  const IRECT& r = mRECT;
  // Round the windows only (less their rounded corners): they are opaque,
  // and drawn over the plate every frame while the history scrolls.
  g.PathClear();
  g.PathRect(r);
  g.PathRect(HistoryWindowRECT().GetPadded(-3.f));
  g.PathRect(TransferWindowRECT().GetPadded(-3.f));
  IFillOptions evenOdd;
  evenOdd.fillRule = kFillEvenOdd;
  g.PathFill(PlateColour(), evenOdd);
  // The fold below the face: an engraved line, as the face's own rules.
  g.DrawLine(Rgb(kEngraveDark, 230), r.L, r.T + 0.5f, r.R, r.T + 0.5f, nullptr, 0.8f);
  g.DrawLine(Rgb(kEngraveLight, 230), r.L, r.T + 1.3f, r.R, r.T + 1.3f, nullptr, 0.8f);
  // The bevel round the rest of the plate.
  g.DrawLine(Rgb(kEngraveDark, 204), r.L + 0.5f, r.T, r.L + 0.5f, r.B, nullptr, 1.f);
  g.DrawLine(Rgb(kEngraveDark, 204), r.R - 0.5f, r.T, r.R - 0.5f, r.B, nullptr, 1.f);
  g.DrawLine(Rgb(kEngraveDark, 204), r.L, r.B - 0.5f, r.R, r.B - 0.5f, nullptr, 1.f);
  g.DrawLine(Rgb(kEngraveLight, 230), r.L + 1.5f, r.T + 2.f, r.L + 1.5f, r.B - 1.f, nullptr, 1.f);
  RecessRim(g, HistoryWindowRECT(), 3.f);
  RecessRim(g, TransferWindowRECT(), 3.f);
  // The grip's engraving in the corner it now has.
  for (int i = 0; i < 3; ++i) {
    const float d = 5.f + float(i) * 4.f, x = r.R - 3.f, y = r.B - 3.f;
    g.DrawLine(Rgb(kEngraveDark, 230), x - d, y, x, y - d, nullptr, 0.8f);
    g.DrawLine(Rgb(kEngraveLight, 230), x - d + 0.8f, y + 0.8f, x + 0.8f, y - d + 0.8f, nullptr, 0.8f);
  }
}

// ---------------------------------------------------------------- the history

HistoryGraphControl::HistoryGraphControl(GraphSource& source) : IControl(HistoryWindowRECT()), mSource(source) {
  SetAnimation([this](IControl*) { Scroll(); });
}

void HistoryGraphControl::Scroll() {
  if (IsHidden() || !GetUI()) return;
  if (mSource.LevelHistory().SlicesWritten() == mDrawnSlices || GraphClockMs() - mDrawnAtMs < kGraphFrameMs) return;
  // This frame takes the new slices (once, however many regions it draws
  // the history in), and only the plot is drawn again.
  mScrollDue = true;
  GetUI()->SetRectDirty(PlotRECT());
}

void HistoryGraphControl::ScrollInNextFrame() {
  mScrollDue = true;
  if (GetUI()) GetUI()->SetRectDirty(PlotRECT());
}

IRECT HistoryGraphControl::PlotRECT() const { return IRECT(mRECT.L + 2.f, mRECT.T + 2.f, mRECT.R - 24.f, mRECT.B - 2.f); }

IRECT HistoryGraphControl::SpanChoiceRECT(size_t index) const {
  const IRECT p = PlotRECT();
  return IRECT::MakeXYWH(p.L + 3.f + 25.f * float(index), p.T + 3.f, 23.f, 12.f);
}

float HistoryGraphControl::YForDb(double db) const {
  const IRECT p = PlotRECT();
  const double unit = std::clamp(db / kGraphFloorDb, 0.0, 1.0);  // 0 dB at the top
  return p.T + float(unit) * p.H();
}

bool HistoryGraphControl::IsDirty() const {
  // New slices mark the plot alone (Scroll); the whole window redraws for a
  // change of its own, the span or the threshold.
  if (IsHidden()) return false;
  return mDirty.load(std::memory_order_relaxed) || mSource.GraphSeconds() != mDrawnSeconds ||
         mSource.CurrentTransferCurve(false).thresholdDb != mDrawnThreshold;
}

void HistoryGraphControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.R) return;
  for (size_t i = 0; i < kGraphSpans.size(); ++i)
    if (SpanChoiceRECT(i).Contains(x, y)) mSource.RequestGraphSeconds(kGraphSpans[i]);
}

void HistoryGraphControl::DrawStatic(IGfxContext& g) {
  const IRECT& r = mRECT;
  const IRECT p = PlotRECT();
  g.FillRoundRect(Rgb(kWindow), r, 3.f);
  // Every 6 dB a faint line, every 12 dB a brighter one with its label in
  // the column right of the plot, where no trace goes.
  for (int db = 0; db > int(kGraphFloorDb); db -= 6) {
    const float y = YForDb(db);
    const bool major = db % 12 == 0;
    if (db < 0) g.DrawLine(Rgb(kWindowText, major ? 46 : 22), p.L, y, p.R, y, nullptr, 0.5f);
    if (major) {
      g.DrawText(Caption(9.f, Rgb(kWindowText, 210), kAlignFar), DbText(db).c_str(),
                 IRECT(p.R, y - 5.f, r.R - 4.f, y + 5.f).GetTranslated(0.f, db == 0 ? 5.f : 0.f));
    }
  }
}

IRECT HistoryGraphControl::SpansRECT() const {
  return SpanChoiceRECT(0).Union(SpanChoiceRECT(kGraphSpans.size() - 1)).GetPadded(1.f);
}

IRECT HistoryGraphControl::KeyRECT() const {
  const IRECT p = PlotRECT();
  return IRECT(p.L + 2.f, p.B - 13.f, p.L + 108.f, p.B - 2.f);
}

void HistoryGraphControl::DrawSpans(IGfxContext& g, double seconds) {
  // A choice of three on a dark ground over the traces, the one in use lit.
  g.FillRoundRect(Rgb(kWindow, 215), SpansRECT(), 3.f);
  for (size_t i = 0; i < kGraphSpans.size(); ++i) {
    const bool active = kGraphSpans[i] == seconds;
    const IRECT choice = SpanChoiceRECT(i);
    if (active) g.FillRoundRect(Rgb(kGraphite), choice, 2.f);
    g.DrawText(Caption(9.f, active ? Rgb(kCream) : Rgb(kWindowText, 170), kAlignCenter),
               SpanText(kGraphSpans[i]).c_str(), choice);
  }
}

void HistoryGraphControl::DrawKey(IGfxContext& g) {
  // What each trace is, in its own colour, on a dark ground at the foot.
  const IRECT box = KeyRECT();
  g.FillRoundRect(Rgb(kWindow, 200), box, 3.f);
  struct Key {
    const char* text;
    IColor colour;
  } keys[] = {{"INPUT", Rgb(kWindowText)}, {"OUTPUT", Rgb(kCream)}, {"GAIN RED.", Rgb(kAccentGlow)}};
  float x = box.L + 5.f;
  for (const Key& key : keys) {
    IRECT measured;
    const IText style = Caption(8.f, key.colour);
    g.MeasureText(style, key.text, measured);
    g.DrawText(style, key.text, IRECT(x, box.T, x + measured.W(), box.B));
    x += measured.W() + 8.f;
  }
}

// ---------------------------------------------------------------- the history's columns

const HistoryGraphControl::Column* HistoryGraphControl::ColumnOf(int64_t bucket) const {
  if (mColumns.empty() || bucket < 0) return nullptr;
  const Column& c = mColumns[size_t(bucket % int64_t(mColumns.size()))];
  return c.bucket == bucket ? &c : nullptr;
}

void HistoryGraphControl::AddToColumns(const LevelSlice& slice, int64_t& firstTouched) {
  const int64_t start = mFramesTaken, end = mFramesTaken + int64_t(slice.frames);
  mFramesTaken = end;
  if (slice.frames == 0) return;
  const int64_t first = int64_t(double(start) / mFramesPerColumn);
  const int64_t last = std::max(first, int64_t(double(end - 1) / mFramesPerColumn));
  const int64_t count = int64_t(mColumns.size());
  for (int64_t b = std::max(first, last - count + 1); b <= last; ++b) {
    Column& c = mColumns[size_t(b % count)];
    if (c.bucket != b) {
      c = Column{b, float(slice.inputPeakDb), float(slice.outputPeakDb), float(slice.reductionDb)};
    } else {
      c.inputDb = std::max(c.inputDb, float(slice.inputPeakDb));
      c.outputDb = std::max(c.outputDb, float(slice.outputPeakDb));
      c.reductionDb = std::min(c.reductionDb, float(slice.reductionDb));
    }
  }
  firstTouched = std::min(firstTouched, first);
}

void HistoryGraphControl::TakeWholeHistory() {
  const GainReductionHistory& history = mSource.LevelHistory();
  for (Column& c : mColumns) c.bucket = -1;
  // The slices of the span, newest first, then into the columns oldest
  // first; the columns' clock starts far enough on that none goes below 0.
  const double spanFrames = mTraceSeconds * mTraceRate;
  mNewSlices.clear();
  const uint64_t written = history.SlicesWritten();
  double reach = 0.0;
  history.VisitSlicesNewestFirst([&](const LevelSlice& slice) {
    mNewSlices.push_back(slice);
    reach += double(slice.frames);
    return reach < spanFrames + 2.0 * mFramesPerColumn;
  });
  mFramesTaken = int64_t(std::ceil(spanFrames)) * 2 + int64_t(mFramesPerColumn) * 4;
  int64_t firstTouched = INT64_MAX;
  for (auto it = mNewSlices.rbegin(); it != mNewSlices.rend(); ++it) AddToColumns(*it, firstTouched);
  mSlicesTaken = written;
}

bool HistoryGraphControl::TakeNewSlices(int64_t& firstTouched) {
  const GainReductionHistory& history = mSource.LevelHistory();
  const uint64_t written = history.SlicesWritten();
  if (written < mSlicesTaken || written - mSlicesTaken > GainReductionHistory::kCapacity / 2) return false;
  const uint64_t wanted = written - mSlicesTaken;
  if (wanted == 0) return true;
  mNewSlices.clear();
  history.VisitSlicesNewestFirst([&](const LevelSlice& slice) {
    mNewSlices.push_back(slice);
    return mNewSlices.size() < wanted;
  });
  // The writer ran round while this was read: start again from the whole.
  if (mNewSlices.size() < wanted) return false;
  for (auto it = mNewSlices.rbegin(); it != mNewSlices.rend(); ++it) AddToColumns(*it, firstTouched);
  mSlicesTaken = written;
  return true;
}

void HistoryGraphControl::DrawColumns(IGfxContext& g, int64_t first, int64_t last) {
  const int64_t count = int64_t(mColumns.size());
  const float pixels = g.GetBackingPixelScale();
  const IRECT& t = mTraceRECT;
  const IRECT p = PlotRECT();
  IStrokeOptions join;
  join.joinOption = kJoinRound;
  // The columns in pieces that do not wrap round the ring's end.
  for (int64_t from = first; from <= last;) {
    const int64_t j0 = from % count;
    const int64_t to = std::min(last, from + (count - 1 - j0));
    // Column j's left edge; bucket b sits at column b - base.
    const int64_t base = from - j0;
    const auto left = [&](int64_t b) { return t.L + float(b - base) / pixels; };
    const auto middle = [&](int64_t b) { return t.L + (float(b - base) + 0.5f) / pixels; };
    const IRECT strip(left(from), t.T, left(to + 1), t.B);
    g.SetClipRegion(strip);
    g.FillRect(Rgb(kWindow), strip);
    for (int db = -6; db > int(kGraphFloorDb); db -= 6) {
      const float y = YForDb(db);
      g.DrawLine(Rgb(kWindowText, db % 12 == 0 ? 46 : 22), strip.L, y, strip.R, y, nullptr, 0.5f);
    }
    // Each trace through the piece's columns and two more on either side
    // (the clip keeps what reaches beyond), in runs of columns with data.
    const auto forEachRun = [&](auto drawRun) {
      for (int64_t b = from - 2; b <= to + 2;) {
        if (!ColumnOf(b)) {
          ++b;
          continue;
        }
        int64_t end = b;
        while (end <= to + 2 && ColumnOf(end)) ++end;
        drawRun(b, end);
        b = end;
      }
    };
    // Input: filled up from the floor, muted.
    forEachRun([&](int64_t b0, int64_t b1) {
      g.PathClear();
      g.PathMoveTo(left(b0), p.B);
      for (int64_t b = b0; b < b1; ++b) g.PathLineTo(middle(b), YForDb(ColumnOf(b)->inputDb));
      g.PathLineTo(left(b1), p.B);
      g.PathClose();
      g.PathFill(Rgb(kWindowText, 70));
    });
    // Gain reduction: hanging from the top, a glow above a bright edge.
    forEachRun([&](int64_t b0, int64_t b1) {
      g.PathClear();
      g.PathMoveTo(left(b0), p.T);
      for (int64_t b = b0; b < b1; ++b) g.PathLineTo(middle(b), YForDb(ColumnOf(b)->reductionDb));
      g.PathLineTo(left(b1), p.T);
      g.PathClose();
      g.PathFill(Rgb(kAccent, 64));
    });
    // Output: a line.
    forEachRun([&](int64_t b0, int64_t b1) {
      g.PathClear();
      g.PathMoveTo(middle(b0), YForDb(ColumnOf(b0)->outputDb));
      for (int64_t b = b0 + 1; b < b1; ++b) g.PathLineTo(middle(b), YForDb(ColumnOf(b)->outputDb));
      if (b1 - b0 == 1) g.PathLineTo(left(b1), YForDb(ColumnOf(b0)->outputDb));
      g.PathStroke(Rgb(kCream, 215), 1.f, join);
    });
    forEachRun([&](int64_t b0, int64_t b1) {
      g.PathClear();
      g.PathMoveTo(middle(b0), YForDb(ColumnOf(b0)->reductionDb));
      for (int64_t b = b0 + 1; b < b1; ++b) g.PathLineTo(middle(b), YForDb(ColumnOf(b)->reductionDb));
      if (b1 - b0 == 1) g.PathLineTo(left(b1), YForDb(ColumnOf(b0)->reductionDb));
      g.PathStroke(Rgb(kAccentGlow), 1.3f, join);
    });
    from = to + 1;
  }
}

void HistoryGraphControl::Draw(IGfxContext& g) {
  const double seconds = NearestGraphSpan(mSource.GraphSeconds());
  const TransferCurve curve = mSource.CurrentTransferCurve(false);
  mDrawnSeconds = mSource.GraphSeconds();
  mDrawnThreshold = curve.thresholdDb;

  // The parts that do not move are drawn once per scale (and span) and put
  // back as pictures.
  if (!mStatic) {
    g.StartLayer(this, LayerBounds(g, mRECT));
    DrawStatic(g);
    mStatic = g.EndLayer();
  }
  if (!mSpans || mSpansSeconds != seconds) {
    g.StartLayer(this, LayerBounds(g, SpansRECT()));
    DrawSpans(g, seconds);
    mSpans = g.EndLayer();
    mSpansSeconds = seconds;
  }
  if (!mKey) {
    g.StartLayer(this, LayerBounds(g, KeyRECT()));
    DrawKey(g);
    mKey = g.EndLayer();
  }
  // The traces: the plot on whole device pixels, one column of time each.
  const float pixels = g.GetBackingPixelScale();
  const IRECT p = PlotRECT();
  const float l = std::ceil(p.L * pixels), r = std::floor(p.R * pixels);
  const float top = std::floor(p.T * pixels), bottom = std::ceil(p.B * pixels);
  const int64_t count = std::max<int64_t>(1, int64_t(r - l));
  const double rate = mSource.LevelHistory().SampleRate();
  if (!(rate > 0.0)) {
    g.DrawLayer(mStatic);  // no audio yet: the empty window
    return;
  }
  int64_t firstTouched = INT64_MAX;
  bool whole = !mTraces || int64_t(mColumns.size()) != count || mTraceSeconds != seconds || mTraceRate != rate;
  if (!whole && mScrollDue) whole = !TakeNewSlices(firstTouched);
  if (whole || mScrollDue) mDrawnAtMs = GraphClockMs();
  mScrollDue = false;
  if (whole) {
    mTraceRECT = IRECT(l / pixels, top / pixels, (l + float(count)) / pixels, bottom / pixels);
    mColumns.assign(size_t(count), Column{-1, 0.f, 0.f, 0.f});
    mTraceSeconds = seconds;
    mTraceRate = rate;
    mFramesPerColumn = seconds * rate / double(count);
    TakeWholeHistory();
  }
  const int64_t newest = std::max<int64_t>(0, int64_t(double(mFramesTaken - 1) / mFramesPerColumn));
  const int64_t oldest = newest - count + 1;
  // The two columns before the first one touched join the new ones: the
  // traces' joins reach into them.
  const int64_t first = whole ? oldest : std::max(oldest, firstTouched - 2);
  if (whole) {
    g.StartLayer(this, mTraceRECT);
  } else {
    g.ResumeLayer(std::move(mTraces));
  }
  if (first <= newest) DrawColumns(g, std::max<int64_t>(0, first), newest);
  mTraces = g.EndLayer();
  mDrawnSlices = mSlicesTaken;

  // The window round the traces (which cover the rest of it): every pixel
  // of the history is put on screen once a frame.
  const IRECT& t = mTraceRECT;
  const IRECT& w = mRECT;
  for (const IRECT& border : {IRECT(w.L, w.T, w.R, t.T), IRECT(w.L, t.B, w.R, w.B), IRECT(w.L, t.T, t.L, t.B),
                              IRECT(t.R, t.T, w.R, t.B)})
    Clipped(g, border, [&] { g.DrawLayer(mStatic); });

  // On screen in two pieces: the ring's columns from the oldest one to its
  // end, then from its start to the newest.
  if (!mTraces) return;
  const trellis::gfx::IBitmap traces(mTraces->bitmap.get(), 1, false, "");
  const int64_t j0 = ((oldest % count) + count) % count;
  const float split = t.L + float(count - j0) / pixels;
  Clipped(g, IRECT(t.L, t.T, split, t.B), [&] {
    const float at = t.L - float(j0) / pixels;
    g.DrawBitmap(traces, IRECT(at, t.T, at + t.W(), t.B), 0, 0, nullptr);
  });
  if (j0 > 0) {
    Clipped(g, IRECT(split, t.T, t.R, t.B),
            [&] { g.DrawBitmap(traces, IRECT(split, t.T, split + t.W(), t.B), 0, 0, nullptr); });
  }

  // The threshold, where the Threshold control puts it.
  Clipped(g, p, [&] {
    if (curve.thresholdDb > kGraphFloorDb) {
      IStrokeOptions dashed;
      dashed.dash.lengths[0] = 3.f;
      dashed.dash.lengths[1] = 2.f;
      dashed.dash.count = 2;
      const float y = YForDb(curve.thresholdDb);
      g.PathClear();
      g.PathMoveTo(p.L, y);
      g.PathLineTo(p.R, y);
      g.PathStroke(Rgb(kAmber, 190), 0.8f, dashed);
    }
  });
  g.DrawLayer(mSpans);
  g.DrawLayer(mKey);
}

// ---------------------------------------------------------------- the transfer curve

TransferGraphControl::TransferGraphControl(GraphSource& source) : IControl(TransferWindowRECT()), mSource(source) {
  SetIgnoreMouse(true);
  SetAnimation([this](IControl*) { TrackDot(); });
}

IRECT TransferGraphControl::DotRECT(const Live& live) const {
  if (!live.hasPoint || !(live.inputDb > kGraphFloorDb)) return {};
  const float x = XForDb(live.inputDb), y = YForDb(live.outputDb);
  return IRECT(x - 5.5f, y - 5.5f, x + 5.5f, y + 5.5f);
}

void TransferGraphControl::TrackDot() {
  if (IsHidden() || !GetUI()) return;
  const Live live = ReadLive();
  if (live.hasPoint == mDot.hasPoint && live.inputDb == mDot.inputDb && live.outputDb == mDot.outputDb &&
      live.curve.makeupDb == mDot.curve.makeupDb)
    return;
  // The dot of this frame, however many regions it draws the window in;
  // only where it was and where it goes are drawn again.
  const IRECT was = DotRECT(mDot), goes = DotRECT(live);
  mDot = live;
  if (!was.Empty()) GetUI()->SetRectDirty(was);
  if (!goes.Empty()) GetUI()->SetRectDirty(goes);
}

IRECT TransferGraphControl::PlotRECT() const { return mRECT.GetPadded(-8.f); }

float TransferGraphControl::XForDb(double db) const {
  const IRECT p = PlotRECT();
  return p.L + float(std::clamp((db - kGraphFloorDb) / -kGraphFloorDb, 0.0, 1.0)) * p.W();
}

float TransferGraphControl::YForDb(double db) const {
  const IRECT p = PlotRECT();
  return p.B - float(std::clamp((db - kGraphFloorDb) / -kGraphFloorDb, 0.0, 1.0)) * p.H();
}

TransferGraphControl::Live TransferGraphControl::ReadLive() const {
  Live live{mSource.CurrentTransferCurve(true), 0.0, 0.0, false};
  mSource.LevelHistory().VisitSlicesNewestFirst([&](const LevelSlice& slice) {
    live.inputDb = slice.detectorPeakDb;
    live.outputDb = slice.detectorPeakDb + slice.reductionDb + live.curve.makeupDb;
    live.hasPoint = true;
    return false;
  });
  return live;
}

bool TransferGraphControl::OperatingPoint(double& inputDb, double& outputDb) const {
  const Live live = ReadLive();
  inputDb = live.inputDb;
  outputDb = live.outputDb;
  return live.hasPoint;
}

bool TransferGraphControl::IsDirty() const {
  // The dot marks only where it moves (TrackDot); the curve's settings (and
  // "All In"'s live ratio, at the graph's frame rate) the whole window.
  if (IsHidden()) return false;
  if (mDirty.load(std::memory_order_relaxed) || !mDrawnOnce) return true;
  if (mSource.CurrentTransferCurve(true) == mDrawn.curve) return false;
  // A setting at once; "All In"'s boost alone at the graph's frame rate.
  return !(mSource.CurrentTransferCurve(false) == mDrawnResting) || GraphClockMs() - mDrawnAtMs >= kGraphFrameMs;
}

void TransferGraphControl::Draw(IGfxContext& g) {
  // The dot where this frame's TrackDot saw it, so it lands inside the
  // regions it marked.
  Live live = ReadLive();
  live.inputDb = mDot.inputDb;
  live.outputDb = mDot.outputDb;
  live.hasPoint = mDot.hasPoint;
  mDrawn = live;
  mDrawnResting = mSource.CurrentTransferCurve(false);
  mDrawnOnce = true;
  mDrawnAtMs = GraphClockMs();
  const IRECT& r = mRECT;
  const IRECT p = PlotRECT();
  if (!mStatic) {
    g.StartLayer(this, LayerBounds(g, r));
    g.FillRoundRect(Rgb(kWindow), r, 3.f);
    for (int db = -12; db > int(kGraphFloorDb); db -= 12) {
      g.DrawLine(Rgb(kWindowText, 40), XForDb(db), p.T, XForDb(db), p.B, nullptr, 0.5f);
      g.DrawLine(Rgb(kWindowText, 40), p.L, YForDb(db), p.R, YForDb(db), nullptr, 0.5f);
    }
    g.DrawRect(Rgb(kWindowText, 60), p, nullptr, 0.5f);
    IStrokeOptions dashed;
    dashed.dash.lengths[0] = dashed.dash.lengths[1] = 1.5f;
    dashed.dash.count = 2;
    g.PathClear();
    g.PathMoveTo(p.L, p.B);
    g.PathLineTo(p.R, p.T);
    g.PathStroke(Rgb(kWindowText, 110), 0.7f, dashed);
    g.DrawText(Caption(8.5f, Rgb(kWindowText, 200)), "OUT", IRECT(p.L + 3.f, p.T + 2.f, p.L + 40.f, p.T + 11.f));
    g.DrawText(Caption(8.5f, Rgb(kWindowText, 200), kAlignFar), "IN", IRECT(p.R - 40.f, p.B - 11.f, p.R - 3.f, p.B - 2.f));
    for (int db : {-48, -24}) {
      g.DrawText(Caption(8.f, Rgb(kWindowText, 160), kAlignCenter), DbText(db).c_str(),
                 IRECT(XForDb(db) - 12.f, p.B - 11.f, XForDb(db) + 12.f, p.B - 2.f));
    }
    mStatic = g.EndLayer();
  }
  g.DrawLayer(mStatic);

  const TransferCurve& curve = live.curve;
  Clipped(g, p, [&] {
    // The threshold's place on the input axis.
    if (curve.thresholdDb > kGraphFloorDb && curve.thresholdDb < 0.0) {
      const float x = XForDb(curve.thresholdDb);
      g.DrawLine(Rgb(kAmber, 150), x, p.T, x, p.B, nullptr, 0.6f);
    }
    IStrokeOptions round;
    round.capOption = kCapRound;
    round.joinOption = kJoinRound;
    const auto x = [&](double db) { return p.L + float((db - kGraphFloorDb) / -kGraphFloorDb) * p.W(); };
    const auto y = [&](double db) { return p.B - float((db - kGraphFloorDb) / -kGraphFloorDb) * p.H(); };
    g.PathClear();
    g.PathMoveTo(x(kGraphFloorDb), y(curve.OutputDb(kGraphFloorDb)));
    if (curve.thresholdDb > kGraphFloorDb && curve.thresholdDb < 0.0)
      g.PathLineTo(x(curve.thresholdDb), y(curve.OutputDb(curve.thresholdDb)));
    g.PathLineTo(x(0.0), y(curve.OutputDb(0.0)));
    g.PathStroke(Rgb(kAccent), 1.6f, round);
  });
  // The live operating point (kept inside the plot when it lies beyond it).
  if (live.hasPoint && live.inputDb > kGraphFloorDb) {
    const float x = XForDb(live.inputDb), y = YForDb(live.outputDb);
    g.FillCircle(Rgb(kAccentGlow, 90), x, y, 4.5f);
    g.FillCircle(Rgb(kCream), x, y, 2.4f);
  }
}

// ---------------------------------------------------------------- attaching

void AttachGraph(IGfxContext& g, GraphSource& source, bool shown) {
  g.AttachControl(new FaceCurveControl(source), kFaceCurveTag);
  g.AttachControl(new GraphToggleControl(source), kGraphToggleTag);
  g.AttachControl(new GraphPanelControl(), kGraphPanelTag);
  g.AttachControl(new HistoryGraphControl(source), kHistoryGraphTag);
  g.AttachControl(new TransferGraphControl(source), kTransferGraphTag);
  ShowGraphControls(g, shown);
}

void ShowGraphControls(IGfxContext& g, bool shown) {
  for (int tag : {kGraphPanelTag, kHistoryGraphTag, kTransferGraphTag})
    if (IControl* control = g.GetControlWithTag(tag)) control->Hide(!shown);
  if (IControl* toggle = g.GetControlWithTag(kGraphToggleTag)) toggle->SetDirty(false);
}

}  // namespace quillmere::editor
