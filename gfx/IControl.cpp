// Default behaviour of the control base: value bookkeeping, dirty marking and the
// path from a user change to the host.
#include "gfx/IControl.h"

#include <chrono>
#include <cmath>

#include "gfx/IGfxContext.h"
#include "gfx/IGfxContextDelegate.h"

namespace trellis::gfx {

namespace {

// Wall-clock time in milliseconds with microsecond resolution, so 1,500 microseconds since the
// epoch gives 1.5. Only the animation timing uses it.
double NowMs() {
  using namespace std::chrono;
  return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) /
         1000.0;
}

}  // namespace

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(action)) {
  // One value slot exists even without a parameter. The action-only constructor passes
  // kNoParameter, so NVals() is 1 and that slot's index is -1.
  mVals.push_back({paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> paramIndices,
                   IActionFunction action)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(action)) {
  // Each index gets one slot, in list order. A repeated index gets a slot each time, and
  // LinkedToParam finds the first.
  for (int idx : paramIndices) mVals.push_back({idx, 0.0});
}

IControl::IControl(const IRECT& bounds, IActionFunction action)
    : IControl(bounds, kNoParameter, std::move(action)) {}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  // Only a right press asks for typed entry. On a multi-value control GetValIdxForPos gives -1,
  // which PromptUserInput refuses.
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod&) {
  // On a multi-value control the position resolves to -1, so every slot is reset.
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
  // Only the change of state redraws. Repeated hover events inside the control do not mark it
  // dirty again, and SetDirty(false) repaints without informing the host.
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::OnDropMultiple(const std::vector<const char*>& paths) {
  // Only the first path is delivered by this default.
  if (!paths.empty()) OnDrop(paths.front());
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  mVals[size_t(valIdx)].idx = paramIdx;
  SetDirty(false);
}

// With exactly one value, every position maps to it. Otherwise -1 means all values, which
// SetValueToDefault and SetDirty expand to each slot.
int IControl::GetValIdxForPos(float, float) const { return mVals.size() == 1 ? 0 : kNoParameter; }

// Stores the value without clamping or redrawing. SetDirty clamps it into [0, 1] later.
void IControl::SetValue(double value, int valIdx) { mVals[size_t(valIdx)].value = value; }

void IControl::SetValueFromDelegate(double value, int valIdx) {
  // A host change never fights a drag in progress.
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  const double stored = GetValue(valIdx);
  if (value != stored || std::isnan(value)) {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
  const double stored = GetValue(valIdx);
  if (value != stored || std::isnan(value)) {
    SetValue(value, valIdx);
    // Unlike the delegate path, this passes true, so the change travels to the host, to peers and
    // to the action function.
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx) {
  valIdx = ResolveValIdx(valIdx);
  const auto reset = [this](int i) {
    const int paramIdx = GetParamIdx(i);
    double normalized = 0.0;
    // A slot keeps its value when it has no parameter or delegate, or when the delegate reports no
    // default. The control is still marked dirty and its action still runs.
    if (paramIdx >= 0 && mDelegate && mDelegate->GetParamDefaultNormalized(paramIdx, normalized)) {
      SetValue(std::clamp(normalized, 0.0, 1.0), i);
    }
  };
  if (valIdx >= 0) {
    reset(valIdx);
  } else {
    for (int i = 0; i < NVals(); ++i) reset(i);
  }
  SetDirty(true, valIdx);
}

void IControl::SetPosition(float x, float y) {
  x = std::max(x, 0.f);
  y = std::max(y, 0.f);
  // The target keeps its offset and size relative to the draw rectangle. With the draw rectangle
  // at (10,10) and the target at (8,8), moving to (50,20) puts the target at (48,18).
  const float targetOffsetX = mTargetRECT.L - mRECT.L, targetOffsetY = mTargetRECT.T - mRECT.T;
  const float w = mRECT.W(), h = mRECT.H(), tw = mTargetRECT.W(), th = mTargetRECT.H();
  mRECT = IRECT::MakeXYWH(x, y, w, h);
  mMouseIsOver = false;
  // OnResize sees the new draw rectangle while mTargetRECT still holds the previous placement.
  OnResize();
  mTargetRECT = IRECT::MakeXYWH(mRECT.L + targetOffsetX, mRECT.T + targetOffsetY, tw, th);
}

void IControl::SetSize(float w, float h) {
  w = std::max(w, 0.f);
  h = std::max(h, 0.f);
  mMouseIsOver = false;
  // Unlike SetPosition, this drops any offset between the two rectangles: both become w by h at
  // the current top-left.
  mTargetRECT = IRECT::MakeXYWH(mRECT.L, mRECT.T, w, h);
  mRECT = mTargetRECT;
  OnResize();
}

void IControl::Hide(bool hide) {
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable) {
  // The backend scales paint alpha by this weight, so a colour with alpha 200 draws at 50 while
  // disabled.
  mBlend.weight = disable ? 0.25f : 1.0f;
  mDisabled = disable;
  SetDirty(false);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
  valIdx = ResolveValIdx(valIdx);
  // Clamping here keeps every value sent to the host within [0, 1]: 1.3 is sent as 1.0.
  const auto clampValue = [this](int i) { SetValue(std::clamp(GetValue(i), 0.0, 1.0), i); };
  if (valIdx >= 0) {
    clampValue(valIdx);
  } else {
    for (int i = 0; i < NVals(); ++i) clampValue(i);
  }
  mDirty.store(true, std::memory_order_relaxed);
  if (!triggerAction) return;

  const auto inform = [this](int i) {
    const int paramIdx = GetParamIdx(i);
    // Slots without a parameter are clamped and redrawn, but they are never sent to the host or
    // mirrored to peers.
    if (paramIdx < 0) return;
    if (mDelegate) mDelegate->SendParameterValueFromUI(paramIdx, GetValue(i));
    if (mGraphics) mGraphics->UpdatePeers(this, i);
  };
  if (valIdx >= 0) {
    inform(valIdx);
  } else {
    for (int i = 0; i < NVals(); ++i) inform(i);
  }
  // The action function runs once per call, after all affected slots have been sent.
  if (mActionFunc) mActionFunc(this);
}

bool IControl::IsDirty() const {
  // A set animation function keeps the control dirty every frame until OnEndAnimation clears it.
  return mAnimationFunc ? true : mDirty.load(std::memory_order_relaxed);
}

void IControl::OnEndAnimation() {
  // The function is cleared before the end callback runs, so that callback can install a new
  // animation.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndFunc) mAnimationEndFunc(this);
}

int IControl::LinkedToParam(int paramIdx) const {
  for (int i = 0; i < NVals(); ++i) {
    if (GetParamIdx(i) == paramIdx) return i;
  }
  return kNoParameter;
}

bool IControl::PromptUserInput(int valIdx) {
  if (valIdx < 0 || valIdx >= NVals() || GetParamIdx(valIdx) < 0 || mPromptDisabled || !mGraphics) return false;
  return mGraphics->PromptForValue(*this, valIdx);
}

void IControl::StartAnimation(double durationMs) {
  mAnimationStartMs = NowMs();
  mAnimationDurationMs = durationMs;
}

double IControl::GetAnimationProgress() const {
  if (!mAnimationFunc) return 0.0;
  // Progress is not clamped. 250 ms into a 1000 ms animation gives 0.25, and the value exceeds 1
  // once the duration has passed.
  return (NowMs() - mAnimationStartMs) / mAnimationDurationMs;
}

}  // namespace trellis::gfx
