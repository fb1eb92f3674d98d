// Control ownership, input routing, the drawing cycle, size and scale, and
// bitmap/font loading of the graphics context.
#include "gfx/IGfxContext.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "gfx/BitmapCache.h"
#include "gfx/IGfxContextDelegate.h"
#include "gfx/linux/LinuxFontLoader.h"
#include "trellis/paths/DensityVariants.h"
#include "trellis/paths/ResourceLookup.h"

namespace trellis::gfx {

// Creates the text-entry and value-readout overlays along with the context, so they exist for its
// whole life and ForAllControlsFunc can visit them without null checks.
IGfxContext::IGfxContext(IGfxContextDelegate& delegate, int width, int height, int fps, float scale)
    : mDelegate(&delegate),
      mTextEntry(std::make_unique<ITextEntryControl>()),
      mReadout(std::make_unique<IValueReadoutControl>()),
      mWidth(width),
      mHeight(height),
      mFPS(fps),
      mDrawScale(scale) {
  // Pairs with the ReleaseContext call in the destructor, whose result decides whether memory is
  // handed back.
  BitmapCache::Instance().RetainContext();
  // The overlays do not go through AttachControl, so they get no tag, no OnInit and no slot in
  // mControls; only their delegate and graphics pointers are set.
  for (IControl* overlay : {static_cast<IControl*>(mTextEntry.get()), static_cast<IControl*>(mReadout.get())}) {
    overlay->SetDelegate(mDelegate);
    overlay->SetGraphics(this);
  }
}

IGfxContext::~IGfxContext() {
  // Layers left open by a StartLayer without its EndLayer are held as raw pointers, so they are
  // deleted here, before the controls go.
  for (ILayer* layer : mLayers) delete layer;
  mLayers.clear();
  RemoveAllControls();
  // The last editor gone, its bitmaps, surfaces and fonts are freed; hand the
  // memory back to the system, or the host keeps paying for a closed editor
  // (the allocator holds on to freed memory, above all in the display
  // thread's own arena).
  if (BitmapCache::Instance().ReleaseContext()) malloc_trim(0);
}

// ---------------------------------------------------------------- controls

IControl* IGfxContext::AttachControl(IControl* control, int tag, const char* group) {
  // A null control gives null. A tag already in use also gives null, and the control is then
  // neither attached nor deleted, so the caller still owns it.
  if (!control) return nullptr;
  // Negative tags mean untagged and may repeat; only tags of zero and above enter mCtrlTags.
  if (tag >= 0 && mCtrlTags.count(tag)) return nullptr;
  // Delegate and graphics are set before OnInit, so the control's own setup can already reach
  // both. OnResize and OnRescale then run once, so it picks up the current size and bitmap density
  // before its first draw.
  control->SetDelegate(mDelegate);
  control->SetGraphics(this);
  control->OnInit();
  control->OnResize();
  control->OnRescale();
  control->SetGroup(group ? group : "");
  // mControls owns the control. Index order is draw order and, reversed, hit-test order; index 0
  // is treated as the background.
  mControls.emplace_back(control);
  if (tag >= 0) mCtrlTags[tag] = control;
  // Runs last, once the control is in mControls and its tag is registered, so lookups made from
  // inside it find it.
  control->OnAttached();
  return control;
}

IControl* IGfxContext::GetControlWithTag(int tag) const {
  const auto it = mCtrlTags.find(tag);
  return it == mCtrlTags.end() ? nullptr : it->second;
}

// Returns the first control in attach order whose LinkedToParam gives a value index of zero or
// more.
IControl* IGfxContext::GetControlWithParamIdx(int paramIdx) const {
  for (const auto& control : mControls) {
    if (control->LinkedToParam(paramIdx) >= 0) return control.get();
  }
  return nullptr;
}

// A linear search. It also checks whether a control is still attached after one of its own
// callbacks might have removed it (mouse-up, drag, wheel).
int IGfxContext::GetControlIdx(const IControl* control) const {
  for (size_t i = 0; i < mControls.size(); ++i) {
    if (mControls[i].get() == control) return int(i);
  }
  return -1;
}

// A control that is not attached is ignored. Every non-owning reference (tags, captures, the dirty
// list, hover, readout) is dropped before the owning erase destroys the control, so none is left
// pointing at freed memory.
void IGfxContext::RemoveControl(IControl* control) {
  const int idx = GetControlIdx(control);
  if (idx < 0) return;
  std::erase_if(mCtrlTags, [control](const auto& entry) { return entry.second == control; });
  std::erase_if(mCapturedMap, [control](const auto& entry) { return entry.second == control; });
  std::erase(mDirtyAtCollection, control);
  ForgetReadoutOf(control);
  if (mMouseOver == control) {
    mMouseOver = nullptr;
    mMouseOverIdx = -1;
  }
  mControls.erase(mControls.begin() + idx);
  // Everything repaints, because the area the removed control covered must now show whatever lies
  // beneath it.
  SetAllControlsDirty();
}

void IGfxContext::RemoveControlWithTag(int tag) { RemoveControl(GetControlWithTag(tag)); }

// Passing nullptr to ForgetReadoutOf clears the hover control and closes the readout
// unconditionally. The controls themselves are destroyed last, after every pointer to them is
// gone.
void IGfxContext::RemoveAllControls() {
  mCapturedMap.clear();
  mCtrlTags.clear();
  mDirtyAtCollection.clear();
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  ForgetReadoutOf(nullptr);
  mControls.clear();
}

// Applies to every control linked to the parameter, not only the first, and likewise for
// DisableControl.
void IGfxContext::HideControl(int paramIdx, bool hide) {
  for (const auto& control : mControls) {
    if (control->LinkedToParam(paramIdx) >= 0) control->Hide(hide);
  }
}

void IGfxContext::DisableControl(int paramIdx, bool disable) {
  for (const auto& control : mControls) {
    if (control->LinkedToParam(paramIdx) >= 0) control->SetDisabled(disable);
  }
}

// Visits only mControls, in attach order; the overlays are left out.
void IGfxContext::ForStandardControlsFunc(const std::function<void(IControl*)>& f) const {
  for (const auto& control : mControls) f(control.get());
}

void IGfxContext::ForAllControlsFunc(const std::function<void(IControl*)>& f) const {
  // The overlays follow the standard controls, so they draw above them.
  ForStandardControlsFunc(f);
  f(mReadout.get());
  f(mTextEntry.get());
}

void IGfxContext::SetAllControlsDirty() {
  // Covers the overlays as well, so the next IsDirty collects every control's rectangle.
  ForAllControlsFunc([](IControl* c) { c->SetDirty(false); });
}

void IGfxContext::SetAllControlsClean() {
  ForAllControlsFunc([](IControl* c) { c->SetClean(); });
}

// Pushes one value of `control` to every other control bound to the same parameter, each at its
// own value index; the source itself is skipped.
void IGfxContext::UpdatePeers(IControl* control, int valIdx) {
  const double value = control->GetValue(valIdx);
  const int paramIdx = control->GetParamIdx(valIdx);
  for (const auto& other : mControls) {
    if (other.get() == control) continue;
    const int otherIdx = other->LinkedToParam(paramIdx);
    if (otherIdx >= 0) other->SetValueFromDelegate(value, otherIdx);
  }
}

// A linear scan over captures; a control held by any touch counts.
bool IGfxContext::ControlIsCaptured(const IControl* control) const {
  for (const auto& entry : mCapturedMap) {
    if (entry.second == control) return true;
  }
  return false;
}

// Accepts the bounds in either order: (2, 0.5) gives a minimum of 0.5 and a maximum of 2.
void IGfxContext::SetScaleConstraints(float lo, float hi) {
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

// Returns the cursor that was set before, so a caller can put it back.
ECursor IGfxContext::SetMouseCursor(ECursor cursor) {
  const ECursor previous = mCursorType;
  mCursorType = cursor;
  return previous;
}

// ---------------------------------------------------------------- drawing cycle

void IGfxContext::ReconcileInsideParent(const IControl* control, IRECT& r) const {
  // Shifts `r` into the parent's padded rectangle while keeping its size where it fits. Example:
  // parent spans L=10..R=110 and r spans 5..25; r becomes 10..30. A rectangle wider than the
  // parent has its far edge capped at p.R - 1.
  const IControl* parent = control->GetParent();
  if (!parent) return;
  const IRECT p = parent->GetRECT().GetPadded(kDirtyPadding);
  if (r.L < p.L || r.T < p.T) {
    if (r.L < p.L) {
      r.R += p.L - r.L;
      r.L = p.L;
      r.R = std::min(r.R, p.R - 1.f);
    }
    if (r.T < p.T) {
      r.B += p.T - r.T;
      r.T = p.T;
      r.B = std::min(r.B, p.B - 1.f);
    }
  }
  // Overflow on the right or bottom slides the rectangle back by the overflow, but not past the
  // parent's near edge. Example: p spans 10..110 and r spans 100..120; L becomes max(90, 10) = 90
  // and R becomes 109.
  if (r.R > p.R || r.B > p.B) {
    if (r.R > p.R) {
      r.L = std::max(r.L - (r.R - p.R), p.L);
      r.R = p.R - 1.f;
    }
    if (r.B > p.B) {
      r.T = std::max(r.T - (r.B - p.B), p.T);
      r.B = p.B - 1.f;
    }
  }
}

// Called before Draw each frame. The readout update and animation run first, so any change they
// make is collected in this same frame. It gathers the explicit dirty areas and each dirty
// control's padded rectangle, and remembers those controls for Draw to clean.
bool IGfxContext::IsDirty(IRECTList& rects) {
  UpdateReadout();
  ForAllControlsFunc([](IControl* c) { c->Animate(); });
  // Forgets the previous collection; a control that was not cleaned is still dirty and is simply
  // collected again.
  mDirtyAtCollection.clear();
  bool dirty = false;
  for (const IRECT& area : mDirtyAreas) rects.Add(area.GetPadded(kDirtyPadding));
  dirty = !mDirtyAreas.empty();
  mDirtyAreas.clear();
  ForAllControlsFunc([&](IControl* c) {
    if (!c->IsDirty()) return;
    // The control is recorded even when its rectangle is empty, so Draw cleans it along with the
    // rest.
    mDirtyAtCollection.push_back(c);
    if (c->GetRECT().Empty()) return;  // nothing to draw (a closed overlay)
    IRECT r = c->GetRECT().GetPadded(kDirtyPadding);
    ReconcileInsideParent(c, r);
    rects.Add(r);
    dirty = true;
  });
  return dirty;
}

// An empty list returns before any control is cleaned, so their dirty flags survive. Controls are
// cleaned before they draw, so one that marks itself dirty while drawing stays dirty for the next
// frame.
void IGfxContext::Draw(IRECTList& rects) {
  if (rects.Size() == 0) return;
  for (IControl* c : mDirtyAtCollection) c->SetClean();
  mDirtyAtCollection.clear();

  const float scale = GetBackingPixelScale();
  BeginFrame();
  const auto drawRegion = [&](const IRECT& region) {
    ForAllControlsFunc([&](IControl* c) { DrawControl(c, region, scale); });
  };
  // Strict mode draws once, over the pixel-aligned bounding box of all rectangles. Otherwise the
  // rectangles are aligned, merged by Optimize and drawn one by one. Each control is offered every
  // region, and DrawControl drops those it does not overlap.
  if (mStrict) {
    drawRegion(rects.Bounds().GetPixelAligned(scale));
  } else {
    rects.PixelAlign(scale);
    rects.Optimize();
    for (const IRECT& region : rects) drawRegion(region);
  }
  EndFrame();
}

void IGfxContext::DrawControl(IControl* control, const IRECT& region, float scale) {
  if (!control) return;
  // The background is drawn even when hidden.
  if (control->IsHidden() && (mControls.empty() || control != mControls.front().get())) return;

  // Padded and pixel-aligned the same way IsDirty padded the dirty areas, so antialiased edges
  // inside the padding are redrawn too.
  const IRECT controlRegion = control->GetRECT().GetPadded(kDirtyPadding).GetPixelAligned(scale);
  if (region.Empty() || controlRegion.Empty()) return;
  IRECT clip = region.Intersect(controlRegion);
  if (clip.W() <= 0.f || clip.H() <= 0.f) return;

  // Narrows the clip through each ancestor in turn. If any ancestor misses the clip entirely, the
  // control is not drawn at all.
  for (const IControl* parent = control->GetParent(); parent; parent = parent->GetParent()) {
    const IRECT parentRegion = parent->GetRECT().GetPadded(kDirtyPadding).GetPixelAligned(scale);
    if (!clip.Intersects(parentRegion)) return;
    clip = clip.Intersect(parentRegion);
  }

  // Clears the transform and path, so state left by the previous control does not carry into this
  // one.
  PathTransformReset();
  PathClear();
  SetClipRegion(clip);
  // Recorded so EndLayer can restore this clip after the control draws through a layer.
  mClipRECT = clip;
  control->Draw(*this);
  // Drawn after the control, inside the same clip, so the marks sit on top of it.
  DrawParamIndication(*control);
  CompleteRegion(clip);
}

// Keeps an entry only while it is mapped or has automation. Otherwise the entry is erased, so
// GetParamIndication returns null and nothing is drawn. The window lock is held while mIndications
// and the dirty flags change.
void IGfxContext::SetParamIndication(int paramIdx, const ParamIndication& indication) {
  auto lock = LockWindow();
  if (indication.mapped || indication.automation != ParamIndication::kAutomationNone) {
    mIndications[paramIdx] = indication;
  } else {
    mIndications.erase(paramIdx);
  }
  // Only the controls concerned repaint; the marks lie inside their bounds.
  for (const auto& control : mControls) {
    if (control->LinkedToParam(paramIdx) >= 0) control->SetDirty(false);
  }
}

// Returns a pointer into the map, valid until SetParamIndication erases that parameter's entry.
const ParamIndication* IGfxContext::GetParamIndication(int paramIdx) const {
  const auto it = mIndications.find(paramIdx);
  return it == mIndications.end() ? nullptr : &it->second;
}

// Draws only for the first value index that has an indication and then returns, so a control bound
// to several parameters shows the marks of at most one.
void IGfxContext::DrawParamIndication(const IControl& control) {
  if (mIndications.empty() || control.IsHidden()) return;
  for (int v = 0; v < control.NVals(); ++v) {
    const ParamIndication* indication = GetParamIndication(control.GetParamIdx(v));
    if (!indication) continue;
    const IRECT& r = control.GetRECT();
    // Resets the transform, which the control's own Draw may have changed, so the marks land in
    // the control's plain coordinates.
    PathTransformReset();
    if (indication->automation != ParamIndication::kAutomationNone) {
      // A thin line along the bottom edge, in the automation state's colour.
      FillRect(indication->automationColor, IRECT(r.L + 2.f, r.B - 2.5f, r.R - 2.f, r.B - 0.5f));
    }
    if (indication->mapped) {
      // A small dot in the top right corner, in the controller's colour.
      FillCircle(IColor(255, 20, 20, 20), r.R - 5.f, r.T + 5.f, 3.5f);
      FillCircle(indication->mappingColor, r.R - 5.f, r.T + 5.f, 2.5f);
    }
    return;
  }
}

// ---------------------------------------------------------------- hit testing and input

int IGfxContext::GetMouseControlIdx(float x, float y, bool mouseOver) const {
  // Searches from the topmost control down. Mouse-over is refused when it is disabled or only the
  // background exists.
  if (mouseOver && (!mEnableMouseOver || mControls.size() < 2)) return -1;
  // The background (index 0) never receives mouse-over.
  const int lowest = mouseOver ? 1 : 0;
  for (int i = int(mControls.size()) - 1; i >= lowest; --i) {
    const IControl* c = mControls[size_t(i)].get();
    if (c->IsHidden() || c->GetIgnoreMouse()) continue;
    // A disabled control is still found if it opts in to the kind of event being tested.
    const bool enabled = !c->IsDisabled() ||
                         (mouseOver ? c->GetMouseOverWhenDisabled() : c->GetMouseEventsWhenDisabled());
    if (enabled && c->IsHit(x, y)) return i;
  }
  return -1;
}

// A touch that already holds a capture goes to its captured control wherever it now is. In that
// case idx stays -1, so a mouse-over with a capture leaves mMouseOverIdx at -1.
IControl* IGfxContext::GetMouseControl(float x, float y, bool capture, bool mouseOver,
                                       uintptr_t touchID) {
  IControl* control = nullptr;
  int idx = -1;
  const auto captured = mCapturedMap.find(touchID);
  if (captured != mCapturedMap.end()) {
    control = captured->second;
  } else {
    idx = GetMouseControlIdx(x, y, mouseOver);
    if (idx >= 0) control = mControls[size_t(idx)].get();
  }
  // emplace does not replace an existing capture for this touch; the first control keeps it.
  if (capture && control) mCapturedMap.emplace(touchID, control);
  if (mouseOver) mMouseOverIdx = idx;
  return control;
}

// Uses a steady, monotonic clock in milliseconds, so readout timings are not thrown off by
// wall-clock changes.
double IGfxContext::NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Nothing happens without a text formatter, for an out-of-range value index, or for a value bound
// to no parameter. Empty text also shows nothing and leaves the previous readout state as it was.
void IGfxContext::ShowReadoutFor(IControl* control, int valIdx) {
  if (!control || !mValueTextFunc || valIdx >= control->NVals() || control->GetParamIdx(valIdx) < 0) return;
  const std::string text = mValueTextFunc(*control, valIdx);
  if (text.empty()) return;
  mReadoutControl = control;
  mReadoutValIdx = valIdx;
  mReadout->Show(control->GetTargetRECT(), text, float(mWidth), float(mHeight));
}

// nullptr clears both hover and readout; any other control clears only the references to it.
void IGfxContext::ForgetReadoutOf(const IControl* control) {
  if (!control || mHoverControl == control) mHoverControl = nullptr;
  if (!control || mReadoutControl == control) {
    mReadoutControl = nullptr;
    mReadoutDragging = false;
    mReadout->Close();
  }
}

// The order is: open text entry wins; a hover readout appears after kReadoutHoverMs if nothing is
// captured; a passed deadline closes the readout; otherwise the text is refreshed every frame.
// mReadoutHideAtMs of 0 means no deadline.
void IGfxContext::UpdateReadout() {
  if (mTextEntry->IsOpen()) {
    // The typed value is the one that counts now.
    ForgetReadoutOf(nullptr);
    return;
  }
  const double now = NowMs();
  if (mHoverControl && mCapturedMap.empty() && now - mHoverSinceMs >= kReadoutHoverMs &&
      !(mReadout->IsShown() && mReadoutControl == mHoverControl)) {
    const int valIdx = mHoverControl->GetValIdxForPos(mHoverX, mHoverY);
    if (valIdx >= 0) {
      ShowReadoutFor(mHoverControl, valIdx);
      // A hover readout has no deadline; OnMouseOver and OnMouseOut start one when the pointer
      // leaves.
      mReadoutHideAtMs = 0.0;
    }
  }
  if (!mReadout->IsShown()) return;
  if (mReadoutHideAtMs > 0.0 && now >= mReadoutHideAtMs) {
    ForgetReadoutOf(mReadoutControl);
    return;
  }
  // The value may have moved meanwhile (the host, automation).
  ShowReadoutFor(mReadoutControl, mReadoutValIdx);
}

// While the text field is open, presses inside it edit it and a press
// anywhere else commits it and goes no further. True when the field took the press.
bool IGfxContext::TextEntryTakesPress(const IMouseInfo& p, bool doubleClick) {
  if (!mTextEntry->IsOpen()) return false;
  if (!mTextEntry->GetRECT().Contains(p.x, p.y)) {
    mTextEntry->Commit();
    return true;
  }
  // The capture sends later drags and the mouse-up to the field rather than to the control beneath
  // it.
  mCapturedMap[p.ms.touchID] = mTextEntry.get();
  if (doubleClick) {
    mTextEntry->OnMouseDblClick(p.x, p.y, p.ms);
  } else {
    mTextEntry->OnMouseDown(p.x, p.y, p.ms);
  }
  return true;
}

// Clamps the field into the editor. Example: editor 400 wide, bounds L=380 W=50; w=50 and
// x=clamp(380, 0, 350)=350. A field wider than the editor becomes 400 wide at x=0.
void IGfxContext::OpenTextEntry(const IRECT& bounds, const std::string& text,
                                ITextEntryControl::CommitFunc onCommit, ITextEntryControl::CancelFunc onCancel) {
  auto lock = LockWindow();
  // Kept inside the editor, so none of it is cut off at an edge.
  const float w = std::min(bounds.W(), float(mWidth)), h = std::min(bounds.H(), float(mHeight));
  const float x = std::clamp(bounds.L, 0.f, float(mWidth) - w), y = std::clamp(bounds.T, 0.f, float(mHeight) - h);
  mTextEntry->Open(IRECT::MakeXYWH(x, y, w, h), text, std::move(onCommit), std::move(onCancel));
}

// The press position is kept only for single-point presses; scale-mode OnDragResize measures from
// it. Each point then takes a capture and leads to the context menu, prompted entry, or a gesture
// begin.
void IGfxContext::OnMouseDown(const std::vector<IMouseInfo>& points) {
  if (points.size() == 1) {
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
    if (TextEntryTakesPress(points[0], false)) return;
  }
  for (const IMouseInfo& p : points) {
    IControl* control = GetMouseControl(p.x, p.y, true, false, p.ms.touchID);
    if (!control) continue;
    const int valIdx = control->GetValIdxForPos(p.x, p.y);
    // Falls back to value index 0 when the press is on no particular value.
    const int paramIdx = control->GetParamIdx(valIdx >= 0 ? valIdx : 0);
    if (p.ms.R && paramIdx >= 0) {
      // The host's menu for the parameter where it offers one, else typed entry.
      ReleaseMouseCapture();
      const float s = GetBackingPixelScale();
      // The delegate gets the position in backing pixels; typed entry is used when it returns
      // false.
      if (!mDelegate->OnParamContextMenu(paramIdx, p.x * s, p.y * s)) {
        control->PromptUserInput(valIdx >= 0 ? valIdx : 0);
      }
      // Returns at once, so the other points in the same call are not handled.
      return;
    }
    if (control->PromptsOnPress(p.x, p.y, p.ms)) {
      // Typed entry brackets its own change when the text is committed: the
      // press itself is no gesture.
      ReleaseMouseCapture();
      control->OnMouseDown(p.x, p.y, p.ms);
      return;
    }
    // Starts a host gesture for each bound value; OnMouseUp ends the same ones for this control.
    for (int v = 0; v < control->NVals(); ++v) {
      if (control->GetParamIdx(v) >= 0) {
        mDelegate->BeginInformHostOfParamChangeFromUI(control->GetParamIdx(v));
      }
    }
    control->OnMouseDown(p.x, p.y, p.ms);
  }
}

// Only captured touches are handled. The capture is erased after the callbacks, so the control
// still counts as captured during its own mouse-up.
void IGfxContext::OnMouseUp(const std::vector<IMouseInfo>& points) {
  for (const IMouseInfo& p : points) {
    const auto captured = mCapturedMap.find(p.ms.touchID);
    if (captured == mCapturedMap.end()) continue;
    IControl* control = captured->second;
    control->OnMouseUp(p.x, p.y, p.ms);
    // The control may have been removed by its own mouse-up.
    if (GetControlIdx(control) >= 0) {
      for (int v = 0; v < control->NVals(); ++v) {
        if (control->GetParamIdx(v) >= 0) {
          mDelegate->EndInformHostOfParamChangeFromUI(control->GetParamIdx(v));
        }
      }
    }
    mCapturedMap.erase(p.ms.touchID);
  }

  // A readout shown by dragging stays for a while after release instead of vanishing.
  if (mReadoutDragging) {
    mReadoutDragging = false;
    LingerReadout();
  }
  if (mResizingInProcess) {
    EndDragResize();
    mFreeScaling = false;
  }
  // Applies a scale held back until release. Setting mResizingInProcess makes Resize keep captures
  // and skip its own OnRescale pass; EndDragResize then clears the flag and, in scale mode,
  // rescales.
  if (mPendingScale > 0.f) {
    const float scale = mPendingScale;
    mResizingInProcess = true;
    mPendingScale = 0.f;
    mFreeScaling = false;
    Resize(mWidth, mHeight, scale, true);
    EndDragResize();
  }
  // For a plain mouse release, hover is recomputed at the release point, since mouse-over was not
  // tracked while the capture held.
  if (points.size() == 1 && points[0].ms.touchID == 0) {
    OnMouseOver(points[0].x, points[0].y, points[0].ms);
  }
}

// A single-point drag during a resize only resizes; Shift sets free scaling for it.
void IGfxContext::OnMouseDrag(const std::vector<IMouseInfo>& points) {
  if (mResizingInProcess && points.size() == 1) {
    mFreeScaling = points[0].ms.S;
    OnDragResize(points[0].x, points[0].y);
    return;
  }
  if (mCapturedMap.empty()) return;
  for (const IMouseInfo& p : points) {
    const auto captured = mCapturedMap.find(p.ms.touchID);
    if (captured == mCapturedMap.end()) continue;
    // Zero-movement events are dropped, so controls never see a drag without a delta.
    if (p.dX == 0.f && p.dY == 0.f) continue;
    IControl* control = captured->second;
    control->OnMouseDrag(p.x, p.y, p.dX, p.dY, p.ms);
    // The dragged control's readout is refreshed, except for the text field or a control removed
    // during its own drag. mReadoutDragging is true only when a readout actually shows.
    if (control != mTextEntry.get() && GetControlIdx(control) >= 0) {
      ShowReadoutFor(control, std::max(0, control->GetValIdxForPos(p.x, p.y)));
      mReadoutDragging = mReadout->IsShown();
      mReadoutHideAtMs = 0.0;
    }
  }
}

// Captures on touch 0, so re-entering OnMouseDown below resolves to the same control.
bool IGfxContext::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  if (TextEntryTakesPress(IMouseInfo{x, y, 0.f, 0.f, mod}, true)) return true;
  IControl* control = GetMouseControl(x, y, true, false, 0);
  if (!control) return false;
  if (control->GetMouseDblAsSingleClick() || control->PromptsOnPress(x, y, mod)) {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.ms = mod;
    // The capture just taken would make the mouse-down find the same control.
    OnMouseDown({info});
  } else {
    control->OnMouseDblClick(x, y, mod);
    // Otherwise the capture is dropped straight away. The following mouse-up then finds no capture
    // and ends no gesture, matching the fact that none was begun.
    ReleaseMouseCapture();
  }
  return true;
}

// Mouse-out goes to the previous control before mMouseOver changes.
bool IGfxContext::OnMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* control = GetMouseControl(x, y, false, true, mod.touchID);
  if (control != mMouseOver) {
    if (mMouseOver) mMouseOver->OnMouseOut();
    mMouseOver = control;
  }
  // Any movement restarts the wait before a hover readout; leaving the
  // control whose value shows lets the readout go.
  if (control != mHoverControl || x != mHoverX || y != mHoverY) {
    mHoverControl = control;
    mHoverX = x;
    mHoverY = y;
    mHoverSinceMs = NowMs();
  }
  // For a readout not shown by a drag: leaving its control starts the linger once, without pushing
  // back an existing deadline; coming back cancels the deadline.
  if (mReadout->IsShown() && !mReadoutDragging) {
    if (control != mReadoutControl) {
      if (mReadoutHideAtMs == 0.0) LingerReadout();
    } else {
      mReadoutHideAtMs = 0.0;
    }
  }
  if (control) control->OnMouseOver(x, y, mod);
  return control != nullptr;
}

void IGfxContext::OnMouseOut() {
  mCursorType = SetMouseCursor(kCursorArrow);
  // Every control, overlays included, gets mouse-out, and hover state is cleared, so no hover
  // readout appears while the pointer is outside.
  ForAllControlsFunc([](IControl* c) { c->OnMouseOut(); });
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  mHoverControl = nullptr;
  if (mReadout->IsShown() && !mReadoutDragging) LingerReadout();
}

// The wheel goes to a captured control if this touch holds one, else to the topmost hit. The
// readout is refreshed only if the control survived its own wheel handler.
bool IGfxContext::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  IControl* control = GetMouseControl(x, y, false, false, mod.touchID);
  if (!control) return false;
  control->OnMouseWheel(x, y, mod, d);
  if (GetControlIdx(control) >= 0) {
    ShowReadoutFor(control, std::max(0, control->GetValIdxForPos(x, y)));
    // Stays while the pointer rests on the control, as a hover readout would.
    mReadoutHideAtMs = control == mHoverControl ? 0.0 : NowMs() + kReadoutLingerMs;
  }
  return true;
}

// Order: the open text field, then the control under the pointer (never the background), then the
// key handler. Unhandled keys return false.
bool IGfxContext::OnKeyDown(float x, float y, const IKeyPress& key) {
  if (mTextEntry->IsOpen() && mTextEntry->OnKeyDown(x, y, key)) return true;
  IControl* control = GetMouseControl(x, y, false);
  if (control && !mControls.empty() && control != mControls.front().get() &&
      control->OnKeyDown(x, y, key)) {
    return true;
  }
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, false) : false;
}

bool IGfxContext::OnKeyUp(float x, float y, const IKeyPress& key) {
  // Keys the field uses are swallowed on release while it is open, even though the field is not
  // called for them.
  if (mTextEntry->IsOpen() && ITextEntryControl::UsesKey(key)) return true;
  IControl* control = GetMouseControl(x, y, false);
  if (control && !mControls.empty() && control != mControls.front().get() &&
      control->OnKeyUp(x, y, key)) {
    return true;
  }
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, true) : false;
}

void IGfxContext::OnDrop(const char* path, float x, float y) {
  OnDropMultiple({path}, x, y);
}

// The topmost visible drop target containing the point wins, even if it ignores the mouse or is
// disabled. Failing that, the ordinary hit test picks the target. An empty path list delivers
// nothing.
void IGfxContext::OnDropMultiple(const std::vector<const char*>& paths, float x, float y) {
  IControl* target = nullptr;
  for (auto it = mControls.rbegin(); it != mControls.rend() && !target; ++it) {
    IControl* c = it->get();
    if (!c->IsHidden() && c->IsDropTarget() && c->GetRECT().Contains(x, y)) target = c;
  }
  if (!target) {
    const int idx = GetMouseControlIdx(x, y, false);
    if (idx >= 0) target = mControls[size_t(idx)].get();
  }
  if (!target || paths.empty()) return;
  if (paths.size() == 1) {
    target->OnDrop(paths.front());
  } else {
    target->OnDropMultiple(paths);
  }
}

// ---------------------------------------------------------------- size and scale

int IGfxContext::WindowWidth() const {
  // Truncates twice. Example: width 301, draw scale 1.5 and platform scale 2; 451.5 becomes 451,
  // and 902 results.
  return int(float(int(float(mWidth) * mDrawScale)) * GetPlatformWindowScale());
}

int IGfxContext::WindowHeight() const {
  return int(float(int(float(mHeight) * mDrawScale)) * GetPlatformWindowScale());
}

// The scale is clamped to the constraints. After that, unchanged size and scale make the call a
// no-op.
void IGfxContext::Resize(int width, int height, float scale, bool needsPlatformResize) {
  auto lock = LockWindow();
  mDelegate->ConstrainEditorResize(width, height);
  scale = std::clamp(scale, mMinScale, mMaxScale);
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;
  // Outside a drag, captures are released because control geometry is about to change; a drag
  // keeps its capture to carry on resizing.
  if (!mResizingInProcess) ReleaseMouseCapture();
  const bool rescaled = scale != mDrawScale;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  mDelegate->EditorResizeFromUI(WindowWidth(), WindowHeight(), needsPlatformResize);
  PlatformResize(false);
  ForAllControlsFunc([](IControl* c) { c->OnResize(); });
  // A drag reloads bitmaps once, when it ends; a scale set in one step (the
  // host's window size) must pick the bitmaps of its density now, or the
  // editor stays blurred until the next drag.
  if (rescaled && !mResizingInProcess) ForAllControlsFunc([](IControl* c) { c->OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize) mDelegate->LayoutUI(this);
}

// Has no equality check: it always notifies the delegate, rescales bitmaps for the new density and
// repaints everything.
void IGfxContext::SetScreenScale(float scale) {
  auto lock = LockWindow();
  mScreenScale = scale;
  mDelegate->EditorResizeFromUI(WindowWidth(), WindowHeight(), true);
  PlatformResize(false);
  ForAllControlsFunc([](IControl* c) { c->OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
}

// In size mode the pointer position becomes the editor size. In scale mode the ratio to the press
// position is used: pressed at (200,100) at scale 1 and dragged to (300,120) gives min(1.5,
// 1.2)=1.2. The positive check avoids dividing by zero.
void IGfxContext::OnDragResize(float x, float y) {
  if (mResizerMode == kResizeModeSize) {
    Resize(int(x), int(y), mDrawScale, true);
  } else if (mMouseDownX > 0.f && mMouseDownY > 0.f) {
    Resize(mWidth, mHeight, std::min(x * mDrawScale / mMouseDownX, y * mDrawScale / mMouseDownY),
           true);
  }
}

void IGfxContext::EndDragResize() {
  mResizingInProcess = false;
  if (mResizerMode == kResizeModeScale) {
    ForAllControlsFunc([](IControl* c) { c->OnRescale(); });
    SetAllControlsDirty();
  }
}

// ---------------------------------------------------------------- bitmaps and fonts

bool IGfxContext::SearchImageResource(const char* name, const char* type, std::string& path,
                                      int targetScale, int& foundScale) const {
  // Tries each density in DensitySearchOrder and the first file found wins. A miss sets foundScale
  // to 0 and clears the path.
  for (int density : DensitySearchOrder(targetScale)) {
    const std::string candidate = DensityVariantName(name, density);
    if (LocateResource(candidate.c_str(), type, path) != kNotFound) {
      foundScale = density;
      return true;
    }
  }
  foundScale = 0;
  path.clear();
  return false;
}

// Rounds up so bitmaps are never sharper-needed than loaded: screen 1 with draw scale 1.25 gives
// 2, screen 2 with 0.5 gives 1. The result is at least 1.
int IGfxContext::BitmapDensity() const {
  return std::max(1, int(std::ceil(double(mScreenScale) * double(mDrawScale))));
}

IBitmap IGfxContext::LoadBitmap(const char* name, int frames, bool framesAreHorizontal,
                                int targetScale) {
  // A null or empty name yields an empty bitmap.
  if (!name || !*name) return {};
  BitmapCache& cache = BitmapCache::Instance();
  std::lock_guard lock(cache.Mutex());
  // A target of 0 means the current density.
  if (targetScale == 0) targetScale = BitmapDensity();
  if (targetScale < 1) targetScale = 1;

  if (APIBitmap* cached = cache.FindLocked(name, float(targetScale))) {
    return IBitmap(cached, frames, framesAreHorizontal, name);
  }
  const char* dot = std::strrchr(name, '.');
  const char* ext = dot ? dot + 1 : "";
  if (!BitmapExtSupported(ext)) return {};

  std::string path;
  int foundScale = 0;
  APIBitmap* source = nullptr;
  std::unique_ptr<APIBitmap> decoded;
  if (SearchImageResource(name, ext, path, targetScale, foundScale)) {
    // A file at another density reuses a decode already cached at that density instead of reading
    // the file again.
    if (foundScale != targetScale) source = cache.FindLocked(name, float(foundScale));
    if (!source) {
      decoded.reset(LoadAPIBitmap(path.c_str(), foundScale));
      if (!decoded) return {};
      // When the decode already has the target scale, it is cached and returned as it is.
      if (decoded->GetScale() == float(targetScale)) {
        APIBitmap* bitmap = decoded.release();
        cache.AddLocked(bitmap, name, float(targetScale));
        return IBitmap(bitmap, frames, framesAreHorizontal, name);
      }
      // The decode stays owned here and is freed on return; only the scaled copy enters the cache.
      source = decoded.get();
    }
  } else {
    // With no file found, a bitmap cached at any density, such as one added by RetainBitmap,
    // serves as the source.
    for (int density : DensitySearchOrder(targetScale)) {
      if ((source = cache.FindLocked(name, float(density)))) break;
    }
    if (!source) return {};
  }
  IBitmap scaled = ScaleBitmap(IBitmap(source, frames, framesAreHorizontal, name), name, targetScale);
  return scaled;
}

// Three phases. Under the lock, it picks uncached names whose file exists at exactly the target
// density. It decodes them in parallel without the lock. Then it re-locks and adds them, skipping
// names cached meanwhile, whose duplicate the unique_ptr frees. Files at other densities are left
// to LoadBitmap.
void IGfxContext::PreloadBitmaps(std::span<const char* const> names) {
  BitmapCache& cache = BitmapCache::Instance();
  const int targetScale = BitmapDensity();

  struct Job {
    const char* name;
    std::string path;
    uintmax_t bytes;
    std::unique_ptr<APIBitmap> bitmap;
  };
  std::vector<Job> jobs;
  {
    std::lock_guard lock(cache.Mutex());
    for (const char* name : names) {
      if (!name || !*name || cache.FindLocked(name, float(targetScale))) continue;
      const char* dot = std::strrchr(name, '.');
      const char* ext = dot ? dot + 1 : "";
      std::string path;
      int foundScale = 0;
      if (!BitmapExtSupported(ext) || !SearchImageResource(name, ext, path, targetScale, foundScale) ||
          foundScale != targetScale) {
        continue;
      }
      std::error_code error;
      const uintmax_t bytes = std::filesystem::file_size(path, error);
      // A size that cannot be read counts as 0 bytes and sorts last.
      jobs.push_back({name, std::move(path), error ? 0 : bytes, nullptr});
    }
  }
  if (jobs.empty()) return;
  // Largest first: the threads then finish close together.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.bytes > b.bytes; });

  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic counter hands each index to exactly one thread.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      jobs[i].bitmap.reset(LoadAPIBitmap(jobs[i].path.c_str(), targetScale));
    }
  };
  // hardware_concurrency may report 0, hence the minimum of 1. The calling thread is one worker,
  // so min(cores, jobs) - 1 helpers start: 8 cores and 3 jobs give 2.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < std::min(cores, jobs.size()); ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one does the rest
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();

  std::lock_guard lock(cache.Mutex());
  for (Job& job : jobs) {
    if (job.bitmap && !cache.FindLocked(job.name, float(targetScale))) {
      cache.AddLocked(job.bitmap.release(), job.name, float(targetScale));
    }
  }
}

// Reloads by resource name, so the density now in effect selects the variant.
IBitmap IGfxContext::GetScaledBitmap(const IBitmap& bitmap) {
  return LoadBitmap(bitmap.resourceName.c_str(), bitmap.N, bitmap.framesAreHorizontal);
}

// Redraws the source into a layer at the target density. The screen scale is set to the target and
// the draw scale to the source's own. The bounds are in points: a source 200 px wide at draw scale
// 2 gives a width of 100.
IBitmap IGfxContext::ScaleBitmap(const IBitmap& source, const std::string& name, int targetScale) {
  if (!source.api) return {};
  std::lock_guard lock(BitmapCache::Instance().Mutex());
  const float savedScreenScale = mScreenScale, savedDrawScale = mDrawScale;
  mScreenScale = float(targetScale);
  mDrawScale = source.api->GetDrawScale();

  const IRECT bounds(0.f, 0.f, float(source.W) / mDrawScale, float(source.H) / mDrawScale);
  StartLayer(nullptr, bounds, true);
  DrawBitmap(source, bounds, 0, 0, nullptr);
  ILayerPtr layer = EndLayer();

  // Restores both scales, then ApplyPathTransform reapplies the transform under them.
  mScreenScale = savedScreenScale;
  mDrawScale = savedDrawScale;
  ApplyPathTransform();
  if (!layer || !layer->bitmap) return {};

  // The layer's bitmap passes to the cache; the layer itself is freed when the ILayerPtr goes.
  APIBitmap* result = layer->bitmap.release();
  BitmapCache::Instance().AddLocked(result, name, float(targetScale));
  return IBitmap(result, source.N, source.framesAreHorizontal, name);
}

// Cached under the bitmap's own scale, where LoadBitmap's density search can find it.
void IGfxContext::RetainBitmap(const IBitmap& bitmap, const std::string& name) {
  if (!bitmap.api) return;
  BitmapCache& cache = BitmapCache::Instance();
  std::lock_guard lock(cache.Mutex());
  cache.AddLocked(bitmap.api, name, bitmap.api->GetScale());
}

void IGfxContext::ReleaseBitmap(const IBitmap& bitmap) {
  if (!bitmap.api) return;
  BitmapCache& cache = BitmapCache::Instance();
  std::lock_guard lock(cache.Mutex());
  cache.RemoveLocked(bitmap.api);
}

// The font ID is not used when loading; it only matters when the backend registers the font.
PlatformFontPtr IGfxContext::LoadPlatformFont(const char*, const char* fileName) {
  return linux_fonts::LoadFromFile(fileName);
}

PlatformFontPtr IGfxContext::LoadPlatformFont(const char*, const void* data, int size) {
  return linux_fonts::LoadFromData(data, size);
}

PlatformFontPtr IGfxContext::LoadPlatformFont(const char*, const char* family, ETextStyle style) {
  return linux_fonts::LoadByFamily(family, style);
}

// Fails if either the platform load or the backend registration fails.
bool IGfxContext::LoadFont(const char* fontID, const char* fileName) {
  PlatformFontPtr font = LoadPlatformFont(fontID, fileName);
  return font && LoadAPIFont(fontID, *font);
}

bool IGfxContext::LoadFont(const char* fontID, const void* data, int size) {
  PlatformFontPtr font = LoadPlatformFont(fontID, data, size);
  return font && LoadAPIFont(fontID, *font);
}

bool IGfxContext::LoadFont(const char* fontID, const char* family, ETextStyle style) {
  PlatformFontPtr font = LoadPlatformFont(fontID, family, style);
  return font && LoadAPIFont(fontID, *font);
}

// ---------------------------------------------------------------- drawing helpers

void IGfxContext::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame,
                             const IBlend* blend) {
  // Frames count from 1, and 0 or 1 means the first. Larger values are capped at N. Example: a
  // horizontal strip W=300 with N=3 at frame 3 gives srcX = 2*300/3 = 200.
  if (!bitmap.api) return;
  int srcX = 0, srcY = 0;
  if (frame >= 1 && bitmap.N > 1) {
    const int f = std::min(bitmap.N, frame);
    if (f > 1) {
      if (bitmap.framesAreHorizontal) {
        srcX = (f - 1) * bitmap.W / bitmap.N;
      } else {
        srcY = (f - 1) * bitmap.H / bitmap.N;
      }
    }
  }
  DrawBitmap(bitmap, bounds, srcX, srcY, blend);
}

void IGfxContext::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angleDegrees,
                                    const IBlend* blend) {
  if (!bitmap.api) return;
  // The size in points is pixels divided by draw scale. Translating and then rotating centres the
  // bitmap on (cx, cy).
  const float w = float(bitmap.W) / bitmap.GetDrawScale(), h = float(bitmap.H) / bitmap.GetDrawScale();
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformRotate(float(angleDegrees));
  DrawBitmap(bitmap, IRECT(-w / 2, -h / 2, w / 2, h / 2), 0, 0, blend);
  PathTransformRestore();
}

void IGfxContext::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend) {
  if (!bitmap.api || bitmap.W <= 0 || bitmap.H <= 0) return;
  PathTransformSave();
  PathTransformTranslate(bounds.L, bounds.T);
  // Stretches the bitmap's pixel size onto the bounds, separately on each axis, so the aspect
  // ratio is not kept.
  PathTransformScale(bounds.W() / float(bitmap.W), bounds.H() / float(bitmap.H));
  DrawBitmap(bitmap, IRECT(0, 0, float(bitmap.W), float(bitmap.H)), 0, 0, blend);
  PathTransformRestore();
}

float IGfxContext::MeasureText(const IText& text, const char* str, IRECT& bounds) {
  // A null or empty string measures 0 and leaves `bounds` untouched.
  if (!str || !*str) return 0.f;
  return DoMeasureText(text, str, bounds);
}

void IGfxContext::DrawText(const IText& text, const char* str, const IRECT& bounds,
                           const IBlend* blend) {
  if (!str || !*str) return;
  DoDrawText(text, str, bounds, blend);
}

void IGfxContext::DrawText(const IText& text, const char* str, float x, float y,
                           const IBlend* blend) {
  // A zero-size rectangle at the point; DoDrawText places the text relative to it.
  DrawText(text, str, IRECT(x, y, x, y), blend);
}

void IGfxContext::PathRect(const IRECT& r) {
  PathMoveTo(r.L, r.T);
  PathLineTo(r.R, r.T);
  PathLineTo(r.R, r.B);
  PathLineTo(r.L, r.B);
  PathClose();
}

void IGfxContext::PathRoundRect(const IRECT& r, float cornerRadius) {
  // The radius is capped at half the shorter side: a 40x20 rectangle with radius 15 uses 10. A
  // radius of zero or less draws a plain rectangle.
  const float c = std::min({cornerRadius, r.W() / 2, r.H() / 2});
  if (c <= 0.f) return PathRect(r);
  PathMoveTo(r.L, r.T + c);
  PathArc(r.L + c, r.T + c, c, 270.f, 360.f);
  PathArc(r.R - c, r.T + c, c, 0.f, 90.f);
  PathArc(r.R - c, r.B - c, c, 90.f, 180.f);
  PathArc(r.L + c, r.B - c, c, 180.f, 270.f);
  PathClose();
}

void IGfxContext::PathCircle(float cx, float cy, float r) {
  // The outline starts at the top point, and PathClose joins the full arc back to it.
  PathMoveTo(cx, cy - r);
  PathArc(cx, cy, r, 0.f, 360.f);
  PathClose();
}

// Builds a unit circle under a temporary translate-and-scale, then restores the transform that was
// in effect.
void IGfxContext::PathEllipse(const IRECT& r) {
  PathTransformSave();
  PathTransformTranslate(r.MW(), r.MH());
  PathTransformScale(r.W() / 2, r.H() / 2);
  PathMoveTo(0.f, -1.f);
  PathArc(0.f, 0.f, 1.f, 0.f, 360.f);
  PathClose();
  PathTransformRestore();
}

void IGfxContext::DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                           const IBlend* blend, float thickness) {
  // Each Draw and Fill helper clears the path first, so an earlier unstroked path is not drawn
  // with it.
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend,
                           float thickness) {
  PathClear();
  PathRect(bounds);
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                                const IBlend* blend, float thickness) {
  PathClear();
  PathRoundRect(bounds, cornerRadius);
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend,
                             float thickness) {
  PathClear();
  PathCircle(cx, cy, r);
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                          const IBlend* blend, float thickness) {
  PathClear();
  PathArc(cx, cy, r, a1, a2);
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                               float y3, const IBlend* blend, float thickness) {
  const float x[] = {x1, x2, x3}, y[] = {y1, y2, y3};
  DrawConvexPolygon(color, x, y, 3, blend, thickness);
}

void IGfxContext::DrawConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                                    const IBlend* blend, float thickness) {
  // Fewer than 2 points draw nothing; filling needs at least 3.
  if (n < 2) return;
  PathClear();
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < n; ++i) PathLineTo(x[i], y[i]);
  PathClose();
  PathStroke(color, thickness, {}, blend);
}

void IGfxContext::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend) {
  PathClear();
  PathRect(bounds);
  PathFill(color, {}, blend);
}

void IGfxContext::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                                const IBlend* blend) {
  PathClear();
  PathRoundRect(bounds, cornerRadius);
  PathFill(color, {}, blend);
}

void IGfxContext::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend) {
  PathClear();
  PathCircle(cx, cy, r);
  PathFill(color, {}, blend);
}

void IGfxContext::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend) {
  PathClear();
  PathEllipse(bounds);
  PathFill(color, {}, blend);
}

void IGfxContext::FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                          const IBlend* blend) {
  PathClear();
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2);
  PathClose();
  PathFill(color, {}, blend);
}

void IGfxContext::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                               float y3, const IBlend* blend) {
  const float x[] = {x1, x2, x3}, y[] = {y1, y2, y3};
  FillConvexPolygon(color, x, y, 3, blend);
}

void IGfxContext::FillConvexPolygon(const IColor& color, const float* x, const float* y, int n,
                                    const IBlend* blend) {
  if (n < 3) return;
  PathClear();
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < n; ++i) PathLineTo(x[i], y[i]);
  PathClose();
  PathFill(color, {}, blend);
}

// ---------------------------------------------------------------- transforms and layers

void IGfxContext::PathTransformRestore() {
  // With no saved state, the current transform stays but is still reapplied.
  if (!mTransformStates.empty()) {
    mTransform = mTransformStates.back();
    mTransformStates.pop_back();
  }
  ApplyPathTransform();
}

void IGfxContext::PathTransformReset() {
  // Resetting also drops every saved state, so a later Restore has nothing to return to.
  mTransformStates.clear();
  mTransform = IMatrix();
  ApplyPathTransform();
}

void IGfxContext::PathTransformTranslate(float x, float y) {
  mTransform.Translate(x, y);
  ApplyPathTransform();
}

void IGfxContext::PathTransformScale(float x, float y) {
  mTransform.Scale(x, y);
  ApplyPathTransform();
}

void IGfxContext::PathTransformRotate(float degrees) {
  mTransform.Rotate(degrees);
  ApplyPathTransform();
}

void IGfxContext::StartLayer(IControl* control, const IRECT& bounds, bool cacheable) {
  const float scale = GetBackingPixelScale();
  // Rounds up and is at least 1 pixel: 10.2 points at scale 2 gives 21.
  const int w = std::max(1, int(std::ceil(bounds.W() * scale)));
  const int h = std::max(1, int(std::ceil(bounds.H() * scale)));
  std::unique_ptr<APIBitmap> bitmap(CreateAPIBitmap(w, h, mScreenScale, mDrawScale, cacheable));
  mLayers.push_back(new ILayer(std::move(bitmap), bounds, control));
  // UpdateLayer retargets drawing to the new top layer. The transform and clip are then reset to
  // the layer's bounds.
  UpdateLayer();
  PathTransformReset();
  PathClear();
  SetClipRegion(bounds);
}

void IGfxContext::ResumeLayer(ILayerPtr layer) {
  if (!layer) return;
  const IRECT bounds = layer->bounds;
  // Takes ownership back onto the layer stack.
  mLayers.push_back(layer.release());
  UpdateLayer();
  PathTransformReset();
  PathClear();
  SetClipRegion(bounds);
}

// Ownership passes to the caller. The clip returns to the region DrawControl recorded; an empty
// stack gives null.
ILayerPtr IGfxContext::EndLayer() {
  if (mLayers.empty()) return nullptr;
  ILayerPtr layer(mLayers.back());
  mLayers.pop_back();
  UpdateLayer();
  PathTransformReset();
  SetClipRegion(mClipRECT);
  return layer;
}

// A layer without a bitmap draws nothing.
void IGfxContext::DrawLayer(const ILayerPtr& layer, const IBlend* blend) {
  if (!layer || !layer->bitmap) return;
  // The layer holds the region at the backing scale, so it maps 1:1 back onto it.
  DrawBitmap(IBitmap(layer->bitmap.get(), 1, false, ""), layer->bounds, 0, 0, blend);
}

}  // namespace trellis::gfx
