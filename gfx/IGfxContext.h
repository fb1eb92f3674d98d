// The editor's graphics context: owns the controls of one editor window, routes
// pointer and key input to them, collects dirty rectangles and drives each frame,
// keeps the editor's size and its two scales, and loads bitmaps and fonts through
// the process-wide caches. Drawing primitives come from the backend that derives
// from it; window services from the platform window that derives from that.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "gfx/IControl.h"
#include "gfx/GfxTypes.h"
#include "gfx/controls/ITextEntryControl.h"
#include "gfx/controls/IValueReadoutControl.h"
#include "gfx/IPathTypes.h"
#include "gfx/IRECTList.h"
#include "gfx/PlatformFont.h"

namespace trellis::gfx {

class IGfxContextDelegate;

// What the host says about a parameter: mapped to a controller (with the
// controller's colour) and its automation state (with a colour for it).
struct ParamIndication {
  enum EAutomation { kAutomationNone = 0, kAutomationPresent, kAutomationPlaying, kAutomationRecording, kAutomationOverriding };
  bool mapped = false;
  IColor mappingColor;
  int automation = kAutomationNone;
  IColor automationColor;
};

enum EUIResizerMode { kResizeModeScale = 0, kResizeModeSize = 1 };

// An offscreen image being drawn into (layers) and the region it covers.
struct ILayer {
  ILayer(std::unique_ptr<APIBitmap> bitmap, const IRECT& bounds, IControl* control)
      : bitmap(std::move(bitmap)), bounds(bounds), control(control) {}
  std::unique_ptr<APIBitmap> bitmap;
  IRECT bounds;
  IControl* control;
};
using ILayerPtr = std::unique_ptr<ILayer>;

class IGfxContext {
 public:
  using IKeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;
  static constexpr float kDirtyPadding = 0.75f;  // repaint anti-aliased edges one pixel outside

  IGfxContext(IGfxContextDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  virtual ~IGfxContext();
  IGfxContext(const IGfxContext&) = delete;
  IGfxContext& operator=(const IGfxContext&) = delete;

  // ---- Backend: frame, drawing primitives, bitmaps and text ----
  virtual void BeginFrame() {}
  virtual void OnViewInitialized(void* /*context*/) {}
  virtual void OnViewDestroyed() {}
  virtual void EndFrame() {}
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                          const IBlend* blend) = 0;
  virtual const char* GetDrawingAPIStr() = 0;
  virtual bool BitmapExtSupported(const char* ext) = 0;
  virtual void PathClear() = 0;
  virtual void PathClose() = 0;
  virtual void PathArc(float cx, float cy, float r, float startDegrees, float endDegrees,
                       EWinding winding = kWindingCW) = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) = 0;
  virtual void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) = 0;
  virtual void PathStroke(const IColor& color, float thickness, const IStrokeOptions& options = {},
                          const IBlend* blend = nullptr) = 0;
  virtual void PathFill(const IColor& color, const IFillOptions& options = {},
                        const IBlend* blend = nullptr) = 0;
  virtual void PathTransformSetMatrix(const IMatrix& m) = 0;
  virtual void SetClipRegion(const IRECT& r) = 0;
  virtual void CompleteRegion(const IRECT& /*r*/) {}
  virtual void DrawResize() {}
  // Called from several threads at once by PreloadBitmaps: keeps no state.
  virtual APIBitmap* LoadAPIBitmap(const char* path, int scale) = 0;
  virtual APIBitmap* LoadAPIBitmap(const char* name, const void* data, int size, int scale) = 0;
  virtual APIBitmap* CreateAPIBitmap(int widthPx, int heightPx, float scale, float drawScale,
                                     bool cacheable) = 0;
  virtual bool LoadAPIFont(const char* fontID, PlatformFont& font) = 0;
  virtual float DoMeasureText(const IText& text, const char* str, IRECT& bounds) = 0;
  virtual void DoDrawText(const IText& text, const char* str, const IRECT& bounds,
                          const IBlend* blend) = 0;
  // Makes the top of the layer stack (or the main surface) the drawing target.
  virtual void UpdateLayer() = 0;

  // ---- Platform window services (defaults: no window) ----
  virtual void* OpenWindow(void* /*parent*/) { return nullptr; }
  virtual void CloseWindow() {}
  virtual void* GetWindow() { return nullptr; }
  virtual bool WindowIsOpen() { return false; }
  virtual void GetMouseLocation(float& x, float& y) const { x = y = -1.f; }
  virtual void HideMouseCursor(bool /*hide*/ = true, bool /*lock*/ = true) {}
  virtual void MoveMouseCursor(float /*x*/, float /*y*/) {}
  virtual ECursor SetMouseCursor(ECursor cursor = kCursorArrow);
  // Keyboard focus for the text field: taken when it opens, handed back to
  // whoever had it when it closes.
  virtual void SetKeyboardFocus(bool /*take*/) {}
  virtual bool GetTextFromClipboard(std::string& /*text*/) { return false; }
  virtual bool SetTextInClipboard(const char* /*text*/) { return false; }
  virtual bool OpenURL(const char* /*url*/) { return false; }
  virtual const char* GetPlatformAPIStr() { return ""; }
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileName);
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const void* data, int size);
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const char* family, ETextStyle style);
  virtual void ActivateGLContext() {}
  virtual void DeactivateGLContext() {}
  virtual float GetPlatformWindowScale() const { return 1.f; }
  virtual void PlatformResize(bool /*parentHasResized*/) {}
  virtual void ReleaseMouseCapture() { mCapturedMap.clear(); }
  // The lock under which the window draws and handles input (none without a
  // window). Size and scale changes take it; other threads that change controls
  // (value pushes from the idle timer) can take it too.
  virtual std::unique_lock<std::recursive_mutex> LockWindow() const { return {}; }

  // ---- Controls ----
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  IControl* GetControl(int idx) const { return mControls[size_t(idx)].get(); }
  IControl* GetControlWithTag(int tag) const;
  IControl* GetControlWithParamIdx(int paramIdx) const;
  int NControls() const { return int(mControls.size()); }
  int GetControlIdx(const IControl* control) const;
  void RemoveControl(IControl* control);
  void RemoveControlWithTag(int tag);
  void RemoveAllControls();
  void HideControl(int paramIdx, bool hide);
  void DisableControl(int paramIdx, bool disable);
  void ForStandardControlsFunc(const std::function<void(IControl*)>& f) const;
  void ForAllControlsFunc(const std::function<void(IControl*)>& f) const;
  void SetAllControlsDirty();
  void SetAllControlsClean();
  void UpdatePeers(IControl* control, int valIdx);
  bool ControlIsCaptured(const IControl* control) const;
  IControl* GetMouseOverControl() const { return mMouseOver; }

  // ---- The text field (under the window's lock) ----
  // Opens the editor's text field over `bounds` (kept inside the editor),
  // pre-filled with `text`, all of it selected. While it is open it draws above
  // every control and takes the keys it uses; a click elsewhere commits it.
  void OpenTextEntry(const IRECT& bounds, const std::string& text, ITextEntryControl::CommitFunc onCommit,
                     ITextEntryControl::CancelFunc onCancel = nullptr);
  bool TextEntryIsOpen() const { return mTextEntry->IsOpen(); }
  ITextEntryControl& GetTextEntry() const { return *mTextEntry; }
  void SetTextEntryStyle(const IText& style) { mTextEntry->SetText(style); }

  // Typed entry of a control's value: the function (set by the editor
  // delegate, which knows the parameters) opens the text field for it.
  using IValuePromptFunc = std::function<bool(IControl& control, int valIdx)>;
  void SetValuePromptFunc(IValuePromptFunc f) { mValuePromptFunc = std::move(f); }
  bool PromptForValue(IControl& control, int valIdx) { return mValuePromptFunc && mValuePromptFunc(control, valIdx); }

  // ---- The value readout (display timer thread) ----
  // Shown beside a control while it is dragged or wheeled, or hovered without
  // movement for kReadoutHoverMs; gone kReadoutLingerMs after the pointer
  // leaves it or the drag ends. The function gives a control value's text
  // (set by the editor delegate, which knows the parameters).
  static constexpr double kReadoutHoverMs = 400.0, kReadoutLingerMs = 1000.0;
  using IValueTextFunc = std::function<std::string(const IControl& control, int valIdx)>;
  void SetValueTextFunc(IValueTextFunc f) { mValueTextFunc = std::move(f); }
  const IValueReadoutControl& GetReadout() const { return *mReadout; }

  // ---- Host indication (any thread; takes the window lock) ----
  // Marks drawn over the parameter's controls, inside their bounds: a dot for
  // a mapping, a line along the bottom for automation.
  void SetParamIndication(int paramIdx, const ParamIndication& indication);
  const ParamIndication* GetParamIndication(int paramIdx) const;

  // Repaints `r` in the next frame although no control there changed (an
  // overlay that moved away).
  void SetRectDirty(const IRECT& r) {
    if (!r.Empty()) mDirtyAreas.push_back(r);
  }

  void SetStrictDrawing(bool strict) { mStrict = strict; }
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }
  void SetScaleConstraints(float lo, float hi);
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  void SetKeyHandlerFunc(IKeyHandlerFunc f) { mKeyHandlerFunc = std::move(f); }

  // ---- Drawing cycle (display timer thread) ----
  // Collects the padded bounds of every dirty control; true when there is any.
  bool IsDirty(IRECTList& rects);
  // Draws the controls that intersect `rects`. Controls found dirty by the last
  // IsDirty are marked clean first, so a steady editor stops repainting and a
  // change made while the frame draws is drawn in the next one.
  void Draw(IRECTList& rects);

  // ---- Input (display timer thread; editor points) ----
  void OnMouseDown(const std::vector<IMouseInfo>& points);
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void OnDrop(const char* path, float x, float y);
  void OnDropMultiple(const std::vector<const char*>& paths, float x, float y);

  // ---- Size and scale ----
  void Resize(int width, int height, float scale, bool needsPlatformResize = true);
  void SetScreenScale(float scale);
  void OnDragResize(float x, float y);
  void EndDragResize();
  void StartDragResize() { mResizingInProcess = true; }
  void SetPendingScale(float scale) { mPendingScale = scale; }
  void SetResizerMode(EUIResizerMode mode) { mResizerMode = mode; }
  bool IsDragResizing() const { return mResizingInProcess; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int WindowWidth() const;   // pixels
  int WindowHeight() const;  // pixels
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetBackingPixelScale() const { return mScreenScale * mDrawScale; }
  int FPS() const { return mFPS; }
  IGfxContextDelegate* GetDelegate() const { return mDelegate; }

  // ---- Bitmaps and fonts ----
  IBitmap LoadBitmap(const char* name, int frames = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);
  // Decodes the named bitmaps for the current scale side by side, on as many
  // threads as the machine has cores (up to the number of files), into the
  // shared cache, so that the LoadBitmap calls that follow find them. Returns
  // when all are done. A name that is cached already, needs scaling from
  // another density or fails to decode is left to LoadBitmap.
  void PreloadBitmaps(std::span<const char* const> names);
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  IBitmap ScaleBitmap(const IBitmap& source, const std::string& name, int targetScale);
  void RetainBitmap(const IBitmap& bitmap, const std::string& name);
  void ReleaseBitmap(const IBitmap& bitmap);
  bool LoadFont(const char* fontID, const char* fileName);
  bool LoadFont(const char* fontID, const void* data, int size);
  bool LoadFont(const char* fontID, const char* family, ETextStyle style);

  // ---- Drawing helpers for controls ----
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1,
                  const IBlend* blend = nullptr);
  void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angleDegrees,
                         const IBlend* blend = nullptr);
  void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);
  float MeasureText(const IText& text, const char* str, IRECT& bounds);
  void DrawText(const IText& text, const char* str, const IRECT& bounds,
                const IBlend* blend = nullptr);
  void DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend = nullptr);

  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                     const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                  float thickness = 1.f);
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
               const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                         const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                     const IBlend* blend = nullptr);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
               const IBlend* blend = nullptr);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void FillConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                         const IBlend* blend = nullptr);

  // Path shapes (added to the current path).
  void PathRect(const IRECT& bounds);
  void PathRoundRect(const IRECT& bounds, float cornerRadius);
  void PathCircle(float cx, float cy, float r);
  void PathEllipse(const IRECT& bounds);

  // The path transform stack.
  void PathTransformSave() { mTransformStates.push_back(mTransform); }
  void PathTransformRestore();
  void PathTransformReset();
  void PathTransformTranslate(float x, float y);
  void PathTransformScale(float x, float y);
  void PathTransformRotate(float degrees);
  const IMatrix& GetTransformMatrix() const { return mTransform; }

  // Offscreen layers: StartLayer makes a new image the drawing target;
  // ResumeLayer makes one that EndLayer gave back the target again, its
  // picture kept, to draw more into it (it must be of the current scale).
  void StartLayer(IControl* control, const IRECT& bounds, bool cacheable = false);
  void ResumeLayer(ILayerPtr layer);
  ILayerPtr EndLayer();
  void DrawLayer(const ILayerPtr& layer, const IBlend* blend = nullptr);

  const IRECT& GetClipRECT() const { return mClipRECT; }

 protected:
  // Dirty-region and clip geometry for one control at scale `scale`.
  void DrawControl(IControl* control, const IRECT& region, float scale);
  IControl* GetMouseControl(float x, float y, bool capture, bool mouseOver = false,
                            uintptr_t touchID = 0);
  int GetMouseControlIdx(float x, float y, bool mouseOver) const;
  // Finds the first density variant of `name` that exists, best first.
  bool SearchImageResource(const char* name, const char* type, std::string& path, int targetScale,
                           int& foundScale) const;
  const std::vector<ILayer*>& LayerStack() const { return mLayers; }
  // The artwork density this context draws at: 1 for 1x files, 2 for @2x...
  int BitmapDensity() const;

  IMatrix mTransform;
  IRECT mClipRECT;

 private:
  void ApplyPathTransform() { PathTransformSetMatrix(mTransform); }
  bool TextEntryTakesPress(const IMouseInfo& p, bool doubleClick);
  void DrawParamIndication(const IControl& control);
  static double NowMs();
  void ShowReadoutFor(IControl* control, int valIdx);
  void LingerReadout() { mReadoutHideAtMs = NowMs() + kReadoutLingerMs; }
  // Per frame: shows the readout of a control hovered long enough, refreshes
  // its text, and takes it away when its time is up.
  void UpdateReadout();
  // Forgets a control going away (null: all) as readout target and hover.
  void ForgetReadoutOf(const IControl* control);
  void ReconcileInsideParent(const IControl* control, IRECT& r) const;

  IGfxContextDelegate* mDelegate;
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ITextEntryControl> mTextEntry;
  std::unique_ptr<IValueReadoutControl> mReadout;
  IValueTextFunc mValueTextFunc;
  IControl* mReadoutControl = nullptr;  // whose value the readout shows
  int mReadoutValIdx = 0;
  double mReadoutHideAtMs = 0.0;  // 0: stays
  bool mReadoutDragging = false;
  IControl* mHoverControl = nullptr;
  float mHoverX = -1.f, mHoverY = -1.f;
  double mHoverSinceMs = 0.0;
  std::vector<IRECT> mDirtyAreas;
  std::map<int, ParamIndication> mIndications;
  std::map<int, IControl*> mCtrlTags;
  std::map<uintptr_t, IControl*> mCapturedMap;
  std::vector<IControl*> mDirtyAtCollection;
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  ECursor mCursorType = kCursorArrow;
  int mWidth, mHeight, mFPS;
  float mScreenScale = 1.f;
  float mDrawScale;
  float mMouseDownX = -1.f, mMouseDownY = -1.f;
  float mMinScale = 0.5f, mMaxScale = 4.f;
  bool mEnableMouseOver = false;
  bool mStrict = false;
  bool mResizingInProcess = false;
  EUIResizerMode mResizerMode = kResizeModeScale;
  float mPendingScale = 0.f;
  bool mFreeScaling = false;
  bool mLayoutOnResize = false;
  IKeyHandlerFunc mKeyHandlerFunc;
  IValuePromptFunc mValuePromptFunc;
  std::vector<IMatrix> mTransformStates;
  std::vector<ILayer*> mLayers;  // owned while on the stack
};

}  // namespace trellis::gfx
