// The base of everything drawn in the editor: a rectangle, the normalised values
// it edits, a draw operation and input callbacks. The graphics context owns the
// controls, hit-tests them, routes input to them and draws the dirty ones.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/GfxTypes.h"
#include "trellis/ParamTuple.h"

namespace trellis::gfx {

class IGfxContext;
class IGfxContextDelegate;

class IControl {
 public:
  using IActionFunction = std::function<void(IControl*)>;
  static constexpr int kNoParameter = -1;

  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr);
  IControl(const IRECT& bounds, std::initializer_list<int> paramIndices,
           IActionFunction action = nullptr);
  IControl(const IRECT& bounds, IActionFunction action);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Input (display timer thread). Coordinates in editor points.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/,
                           const IMouseMod& /*mod*/) {}
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) {}
  virtual bool OnKeyDown(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual bool OnKeyUp(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnTouchCancelled(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnDrop(const char* /*path*/) {}
  virtual void OnDropMultiple(const std::vector<const char*>& paths);
  virtual bool IsDropTarget() const { return false; }

  // Lifecycle hooks called by the graphics context.
  virtual void OnRescale() {}
  virtual void OnResize() {}
  virtual void OnInit() {}
  virtual void OnAttached() {}
  virtual void OnMsgFromDelegate(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}

  // Display timer thread, with the clip already set to the region being drawn.
  virtual void Draw(IGfxContext& g) = 0;

  // Values (normalised to [0, 1]).
  virtual void SetParamIdx(int paramIdx, int valIdx = 0);
  virtual int GetValIdxForPos(float x, float y) const;
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  virtual void SetValueToDefault(int valIdx = kNoParameter);
  virtual void SetValue(double value, int valIdx = 0);
  virtual void SetText(const IText& text) { mText = text; }

  // Geometry and state.
  virtual void SetPosition(float x, float y);
  virtual void SetSize(float w, float h);
  virtual void Hide(bool hide);
  virtual void SetDisabled(bool disable);
  virtual void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

  // The one path by which user changes reach the host: clamps the affected
  // values, marks the control dirty and, when `triggerAction`, informs the
  // delegate, updates peers and runs the action function.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoParameter);
  virtual void SetClean() { mDirty.store(false, std::memory_order_relaxed); }
  virtual bool IsDirty() const;
  virtual void OnGUIIdle() {}
  virtual void OnEndAnimation();

  // Non-virtual access.
  double GetValue(int valIdx = 0) const { return mVals[size_t(valIdx)].value; }
  int GetParamIdx(int valIdx = 0) const { return mVals[size_t(valIdx)].idx; }
  int NVals() const { return int(mVals.size()); }
  int LinkedToParam(int paramIdx) const;
  // Asks for a typed value for value `valIdx` (the editor's text field over
  // the control); false when that value has no parameter or prompts are off.
  bool PromptUserInput(int valIdx);
  // Whether a press with `mod` at (x, y) asks for typed entry rather than
  // starting a gesture (the graphics context then brackets nothing).
  virtual bool PromptsOnPress(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) const { return false; }

  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetRECT(const IRECT& r) { mRECT = r; }
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r) { mRECT = mTargetRECT = r; }
  const std::string& GetGroup() const { return mGroup; }
  void SetGroup(const std::string& group) { mGroup = group; }
  const IText& GetText() const { return mText; }
  const IBlend& GetBlend() const { return mBlend; }

  bool IsHidden() const { return mHide; }
  bool IsDisabled() const { return mDisabled; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseOverWhenDisabled() const { return mMouseOverWhenDisabled; }
  void SetMouseOverWhenDisabled(bool allow) { mMouseOverWhenDisabled = allow; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  void SetMouseEventsWhenDisabled(bool allow) { mMouseEventsWhenDisabled = allow; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetPromptDisabled() const { return mPromptDisabled; }
  void SetPromptDisabled(bool disabled) { mPromptDisabled = disabled; }

  IControl* GetParent() const { return mParent; }
  void SetParent(IControl* parent) { mParent = parent; }

  // Set by the graphics context on attachment.
  void SetDelegate(IGfxContextDelegate* delegate) { mDelegate = delegate; }
  IGfxContextDelegate* GetDelegate() const { return mDelegate; }
  void SetGraphics(IGfxContext* graphics) { mGraphics = graphics; }
  IGfxContext* GetUI() const { return mGraphics; }

  void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }

  // Animation: the function runs every frame (and keeps the control dirty) while set.
  void SetAnimation(IActionFunction f) { mAnimationFunc = std::move(f); }
  void SetAnimationEndActionFunction(IActionFunction f) { mAnimationEndFunc = std::move(f); }
  void StartAnimation(double durationMs);
  double GetAnimationProgress() const;
  void Animate() {
    if (mAnimationFunc) mAnimationFunc(this);
  }

 protected:
  // Values affected by `valIdx`: one when a single value exists or valIdx >= 0.
  int ResolveValIdx(int valIdx) const { return mVals.size() == 1 ? 0 : valIdx; }

  IRECT mRECT;
  IRECT mTargetRECT;
  std::string mGroup;
  IText mText;
  IBlend mBlend;
  int mTextEntryLength = 7;
  // Written by the idle timer's pushes and the display timer's frames.
  std::atomic<bool> mDirty{true};
  bool mHide = false;
  bool mDisabled = false;
  bool mPromptDisabled = false;
  bool mDblAsSingleClick = false;
  bool mMouseOverWhenDisabled = false;
  bool mMouseEventsWhenDisabled = false;
  bool mIgnoreMouse = false;
  bool mWantsMidi = false;
  bool mWantsMultiTouch = false;
  bool mPromptShowsParamLabel = false;
  bool mMouseIsOver = false;
  std::string mTooltip;
  IGfxContextDelegate* mDelegate = nullptr;
  IGfxContext* mGraphics = nullptr;
  IControl* mParent = nullptr;
  IActionFunction mActionFunc;
  IActionFunction mAnimationEndFunc;
  IActionFunction mAnimationFunc;
  double mAnimationStartMs = 0.0;
  double mAnimationDurationMs = 0.0;
  std::vector<ParamTuple> mVals;
};

}  // namespace trellis::gfx
