// The editor's graph: a panel below the face (same width, kGraphPanelHeightPt
// high) with the history of the last seconds (input level filled, output
// level as a line, gain reduction hanging from the top, the threshold as a
// line) and the transfer curve with a dot at the live operating point; the
// small control on the face that opens and closes it; and the face's curve
// picture drawn live from the same transfer curve. Everything is drawn as
// vectors in the face's colours and type, sharp at every scale.
//
// The controls pull what they show from a GraphSource on every display tick:
// the history moves only while the audio thread writes slices, so the panel
// is drawn while the host runs the plug-in and not at all when it stops; a
// hidden panel is never drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/IControl.h"
#include "gfx/IGfxContext.h"
#include "plugin/GainReductionHistory.h"
#include "plugin/TransferCurve.h"

namespace quillmere::editor {

inline constexpr int kGraphPanelHeightPt = 150;
// Tags of the graph's controls (kept clear of the layout's and the preset bar's).
inline constexpr int kGraphToggleTag = 20;
inline constexpr int kGraphPanelTag = 21;
inline constexpr int kHistoryGraphTag = 22;
inline constexpr int kTransferGraphTag = 23;
inline constexpr int kFaceCurveTag = 24;
// The history's spans a user may pick, and the one it starts with.
inline constexpr std::array<double, 3> kGraphSpans{2.5, 5.0, 10.0};
inline constexpr double kDefaultGraphSeconds = 5.0;
// The level scale of the history and the transfer curve: 0 dB down to this.
inline constexpr double kGraphFloorDb = -60.0;
// The history and the live dot move at about 30 frames a second (every
// other tick of the editor's 60): a new frame waits until this long after
// the last one. Changed settings are drawn at once.
inline constexpr double kGraphFrameMs = 25.0;

// The nearest of kGraphSpans (the default for anything not a number).
double NearestGraphSpan(double seconds);

// The editor's height in points with the graph shown or not.
int EditorHeightPt(bool graphShown);

// Where the graph's pictures come from: the instance. Any thread, lock-free.
class GraphSource {
 public:
  virtual ~GraphSource() = default;
  // The transfer curve of the current settings: "All In" at rest, or (live)
  // at the ratio its gain computer is at now.
  virtual TransferCurve CurrentTransferCurve(bool live) const = 0;
  virtual const GainReductionHistory& LevelHistory() const = 0;
  virtual bool GraphShown() const = 0;
  virtual double GraphSeconds() const = 0;
  // Display thread, from a click: carried out on the main thread.
  virtual void RequestGraphShown(bool show) = 0;
  virtual void RequestGraphSeconds(double seconds) = 0;
};

// Geometry in editor points.
trellis::gfx::IRECT GraphToggleRECT();
trellis::gfx::IRECT FaceCurveRECT();
trellis::gfx::IRECT GraphPanelRECT();
trellis::gfx::IRECT HistoryWindowRECT();
trellis::gfx::IRECT TransferWindowRECT();

// The small pill at the foot of the face: "GRAPH" with a chevron pointing to
// where the panel opens; a click opens or closes it.
class GraphToggleControl : public trellis::gfx::IControl {
 public:
  explicit GraphToggleControl(GraphSource& source);
  void Draw(trellis::gfx::IGfxContext& g) override;
  void OnMouseDown(float x, float y, const trellis::gfx::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const trellis::gfx::IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  bool IsDirty() const override;

 private:
  GraphSource& mSource;
  mutable int mDrawnShown = -1;
};

// The transfer curve in the face's left column, where the artwork has its
// emblem: the same window, grid and diagonal, with the current curve.
class FaceCurveControl : public trellis::gfx::IControl {
 public:
  explicit FaceCurveControl(GraphSource& source);
  void Draw(trellis::gfx::IGfxContext& g) override;
  bool IsDirty() const override;

 private:
  GraphSource& mSource;
  TransferCurve mDrawn{};
  bool mDrawnOnce = false;
};

// The panel's plate: the face's colours continued below it, the two
// recessed windows' rims and the grip's texture in its corner.
class GraphPanelControl : public trellis::gfx::IControl {
 public:
  GraphPanelControl();
  void Draw(trellis::gfx::IGfxContext& g) override;
  bool IsDirty() const override { return !IsHidden() && IControl::IsDirty(); }
};

// The history: input level filled, output level as a line and gain
// reduction hanging from the top over the last GraphSeconds(), newest at the
// right, on a dB grid with labels, and the threshold as a line. The span's
// three choices sit in its top-left corner.
//
// The traces are kept in a picture of one device pixel per column of time,
// used as a ring: a frame draws (with paths, through the context) only the
// columns that new slices reached, and puts the picture on screen in two
// pieces, so scrolling costs a few columns' drawing rather than the whole
// history's. A new scale or span, or a history that ran too far ahead,
// draws the picture whole again.
class HistoryGraphControl : public trellis::gfx::IControl {
 public:
  explicit HistoryGraphControl(GraphSource& source);
  void Draw(trellis::gfx::IGfxContext& g) override;
  bool IsDirty() const override;
  void OnMouseDown(float x, float y, const trellis::gfx::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const trellis::gfx::IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnRescale() override { ForgetPictures(); }
  void OnResize() override { ForgetPictures(); }

  // The next frame takes the new slices whenever it comes, as a display
  // tick does once the graph's frame time has passed (tests draw frames
  // faster than that).
  void ScrollInNextFrame();

  // Where the plot's levels go and the span choices' click areas (points).
  trellis::gfx::IRECT PlotRECT() const;
  trellis::gfx::IRECT SpanChoiceRECT(size_t index) const;
  // The plot's y for a level, clamped to the plot.
  float YForDb(double db) const;

 private:
  // One column of time: the loudest levels and the deepest reduction of the
  // slices that reach into it.
  struct Column {
    int64_t bucket;  // which column of time it holds (-1: none)
    float inputDb, outputDb, reductionDb;
  };
  void ForgetPictures() {
    mStatic.reset();
    mSpans.reset();
    mKey.reset();
    mTraces.reset();
  }
  // The window, the grid and the dB labels; the span's choices and the key
  // to the traces, which lie over the traces.
  void DrawStatic(trellis::gfx::IGfxContext& g);
  void DrawSpans(trellis::gfx::IGfxContext& g, double seconds);
  void DrawKey(trellis::gfx::IGfxContext& g);
  trellis::gfx::IRECT SpansRECT() const;
  trellis::gfx::IRECT KeyRECT() const;
  // Each display tick: new slices, at the graph's frame rate, mark the plot.
  void Scroll();
  // The slices written since the last frame into the columns; false when the
  // picture must be drawn whole (nothing kept, or the history ran ahead).
  bool TakeNewSlices(int64_t& firstTouched);
  void TakeWholeHistory();
  void AddToColumns(const LevelSlice& slice, int64_t& firstTouched);
  // Draws the columns of buckets [first, last] into the traces' picture.
  void DrawColumns(trellis::gfx::IGfxContext& g, int64_t first, int64_t last);
  const Column* ColumnOf(int64_t bucket) const;

  GraphSource& mSource;
  // Pictures of the parts that do not move, drawn again on a new scale (or span).
  trellis::gfx::ILayerPtr mStatic, mSpans, mKey;
  double mSpansSeconds = 0.0;
  // The traces' ring of columns and what it holds.
  trellis::gfx::ILayerPtr mTraces;
  trellis::gfx::IRECT mTraceRECT;  // on whole device pixels
  std::vector<Column> mColumns;    // column j holds bucket b where j = b mod count
  std::vector<LevelSlice> mNewSlices;
  double mTraceSeconds = 0.0, mTraceRate = 0.0, mFramesPerColumn = 1.0;
  uint64_t mSlicesTaken = 0;  // slices written that the columns hold
  int64_t mFramesTaken = 0;   // where the newest of them ends, in frames on the columns' clock
  uint64_t mDrawnSlices = ~uint64_t{0};
  double mDrawnSeconds = -1.0, mDrawnThreshold = 1e9;
  double mDrawnAtMs = -1e9;
  bool mScrollDue = false;  // this frame takes the slices written since the last
};

// The transfer curve over the input level, with the threshold and a dot at
// the live operating point: the detector's level in the newest slice and
// where the gain computer put it (that level, the slice's reduction and the
// makeup).
class TransferGraphControl : public trellis::gfx::IControl {
 public:
  explicit TransferGraphControl(GraphSource& source);
  void Draw(trellis::gfx::IGfxContext& g) override;
  bool IsDirty() const override;
  void OnRescale() override { mStatic.reset(); }
  void OnResize() override { mStatic.reset(); }

  trellis::gfx::IRECT PlotRECT() const;
  // Points of the plot for an input and an output level (clamped).
  float XForDb(double db) const;
  float YForDb(double db) const;
  // The live operating point (input, output in dB); false before any audio.
  bool OperatingPoint(double& inputDb, double& outputDb) const;

 private:
  struct Live {
    TransferCurve curve;
    double inputDb, outputDb;
    bool hasPoint;
    bool operator==(const Live&) const = default;
  };
  Live ReadLive() const;
  // Each display tick: a dot that moved marks where it was and where it goes.
  void TrackDot();
  trellis::gfx::IRECT DotRECT(const Live& live) const;

  GraphSource& mSource;
  trellis::gfx::ILayerPtr mStatic;
  Live mDrawn{};
  TransferCurve mDrawnResting{};
  bool mDrawnOnce = false;
  double mDrawnAtMs = -1e9;
  Live mDot{};  // where this frame's TrackDot saw the dot
};

// Milliseconds on the steady clock.
double GraphClockMs();

// Attaches the face's curve picture and the graph toggle, and the panel's
// controls (hidden unless `shown`). Call before the corner grip, so that it
// stays on top.
void AttachGraph(trellis::gfx::IGfxContext& g, GraphSource& source, bool shown);
// Shows or hides the panel's controls (under the window's lock).
void ShowGraphControls(trellis::gfx::IGfxContext& g, bool shown);

}  // namespace quillmere::editor
