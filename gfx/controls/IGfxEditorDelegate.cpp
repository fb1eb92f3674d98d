// Opening, closing and feeding the editor.
#include "gfx/controls/IGfxEditorDelegate.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "gfx/BitmapCache.h"
#include "gfx/IGfxContext.h"
#include "gfx/controls/IMessageControl.h"
#include "gfx/controls/ParamValueText.h"

namespace trellis::gfx {

namespace {

// The About notice: closes on a click, wherever on it.
class AboutBoxControl : public IMessageControl {
 public:
  AboutBoxControl(const IRECT& bounds, std::vector<std::string> lines, const IText& text, const IColor& background)
      : IMessageControl(bounds, std::move(lines), text, background) {
    // The notice must take mouse input, or its click-to-close would never arrive.
    SetIgnoreMouse(false);
  }
  // A click anywhere on the notice hides it.
  void OnMouseDown(float, float, const IMouseMod&) override { Hide(true); }
};

// A tag no layout uses: the one About notice of an editor.
constexpr int kAboutBoxTag = 0x7AB0;

// The graphics context's default scale limits, which this editor keeps.
constexpr float kMinDrawScale = 0.5f;
constexpr float kMaxDrawScale = 4.f;

// Whole points to aim for so that `points` at `platformScale` covers exactly
// `pixels`: the float size rounded to the integer that reproduces the pixels.
int TargetPoints(float points, int pixels, float platformScale) {
  const int c = int(std::ceil(points));
  // Takes one point less when that still gives the exact pixels. Example: 100.0 points at scale
  // 1.5 gives c = 100; 99 × 1.5 truncates to 148, not 150; 100 × 1.5 = 150, so the answer is 100.
  if (int(platformScale * float(c - 1)) == pixels) return c - 1;
  if (int(platformScale * float(c)) >= pixels) return c;
  // Reached only when c points still fall short of the pixels after truncation.
  return c + 1;
}

}  // namespace

IGfxEditorDelegate::IGfxEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGfxEditorDelegate::~IGfxEditorDelegate() {
  {
    // The context is deleted under the same lock that WithEditor takes, so no push can reach a
    // deleted context.
    std::lock_guard lock(mGraphicsLock);
    delete mGraphics;
    mGraphics = nullptr;
  }
  HoldEditorResources(false);
}

void IGfxEditorDelegate::HoldEditorResources(bool hold) {
  // Repeated calls with the same value change nothing, so the cache count rises and falls once per
  // hold.
  if (hold == mHoldingResources) return;
  mHoldingResources = hold;
  // The hold counts as an open editor for the process-wide bitmap cache.
  if (hold) {
    BitmapCache::Instance().RetainContext();
  } else if (BitmapCache::Instance().ReleaseContext()) {
    // As when the last editor closes: the allocator hands the memory back.
    malloc_trim(0);
  }
}

// Without a factory this gives null, and OpenWindow then opens no window.
IGfxContext* IGfxEditorDelegate::CreateGraphics() { return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr; }

void IGfxEditorDelegate::LayoutUI(IGfxContext* graphics) {
  if (!graphics) return;
  // Every value prompt from a control opens this delegate's text field over that control.
  graphics->SetValuePromptFunc([this, graphics](IControl& control, int valIdx) {
    return OpenValueEntry(*graphics, control, valIdx);
  });
  graphics->SetValueTextFunc([this](const IControl& control, int valIdx) -> std::string {
    // The control's own value: during a drag it leads the parameter's.
    const IParam* param = GetParam(control.GetParamIdx(valIdx));
    // A value with no parameter shows an empty string.
    return param ? ParamValueText(*param, param->FromNormalized(control.GetValue(valIdx))) : std::string();
  });
  if (mLayoutFunc) mLayoutFunc(graphics);
  // Indications set earlier are applied again after the layout, so newly built controls show them.
  for (const auto& [paramIdx, indication] : mIndications) graphics->SetParamIndication(paramIdx, indication);
}

bool IGfxEditorDelegate::OpenValueEntry(IGfxContext& g, const IControl& control, int valIdx) {
  // Wide enough for the longest value text ("-60.0 dB") at the field's size.
  constexpr float kFieldWidth = 84.f, kFieldHeight = 22.f;
  const int paramIdx = control.GetParamIdx(valIdx);
  const IParam* param = GetParam(paramIdx);
  // False without a parameter, so the caller knows no field was opened.
  if (!param) return false;
  const IRECT& r = control.GetTargetRECT();
  // The field is centred on the control's target area.
  const IRECT field = IRECT::MakeXYWH(r.MW() - kFieldWidth / 2.f, r.MH() - kFieldHeight / 2.f, kFieldWidth, kFieldHeight);
  // The field belongs to `g`, so its function cannot outlive it.
  g.OpenTextEntry(field, ParamValueText(*param, param->Value()), [this, &g, paramIdx](const std::string& text) {
    // The parameter is looked up again by index when the text is committed, not held from when the
    // field opened.
    const IParam* typedParam = GetParam(paramIdx);
    const std::optional<double> value = typedParam ? ParseParamValueText(*typedParam, text) : std::nullopt;
    // Text that does not parse is reported as rejected, and no value is sent.
    if (!value) return false;
    CommitTypedValue(g, paramIdx, typedParam->ToNormalized(*value));
    return true;
  });
  return true;
}

bool IGfxEditorDelegate::PromptForParamValue(int paramIdx) {
  bool opened = false;
  WithEditor([&](IGfxContext& g) {
    if (IControl* control = g.GetControlWithParamIdx(paramIdx)) {
      // Uses the first control bound to the parameter, with the value index that LinkedToParam
      // gives. The result is false when the editor is closed or no control has the parameter.
      opened = control->PromptUserInput(control->LinkedToParam(paramIdx));
    }
  });
  return opened;
}

void IGfxEditorDelegate::ResetParamToDefaultFromUI(int paramIdx) {
  // Indices without a parameter are ignored.
  if (const IParam* param = GetParam(paramIdx)) SetParamFromUI(paramIdx, param->GetDefault(true));
}

void IGfxEditorDelegate::SetParamFromUI(int paramIdx, double normalized) {
  if (!GetParam(paramIdx)) return;
  bool throughEditor = false;
  WithEditor([&](IGfxContext& g) {
    // Without a control for the parameter, the lambda returns early and the host-only path below
    // runs.
    if (!g.GetControlWithParamIdx(paramIdx)) return;
    CommitTypedValue(g, paramIdx, normalized);
    throughEditor = true;
  });
  if (throughEditor) return;
  // The editor is closed or has no control for the parameter, so the value goes straight to the
  // plug-in side, still inside one gesture.
  BeginInformHostOfParamChangeFromUI(paramIdx);
  SendParameterValueFromUI(paramIdx, normalized);
  EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGfxEditorDelegate::ResetAllParamsToDefaultFromUI() {
  // Each parameter becomes its own gesture.
  for (int paramIdx = 0; paramIdx < NParams(); ++paramIdx) ResetParamToDefaultFromUI(paramIdx);
}

void IGfxEditorDelegate::ShowAboutBox() {
  const std::vector<std::string> lines = AboutLines();
  // A plug-in that gives no lines gets no notice.
  if (lines.empty()) return;
  WithEditor([&](IGfxContext& g) {
    // Removes any earlier notice first, so at most one is shown.
    g.RemoveControlWithTag(kAboutBoxTag);
    // The size is capped at 420 × 110 and kept 10 points inside each edge. A 300-point-wide editor
    // gets a 280-point box at x = 10.
    const float w = std::min(420.f, float(g.Width()) - 20.f), h = std::min(110.f, float(g.Height()) - 20.f);
    const IRECT box = IRECT::MakeXYWH((float(g.Width()) - w) / 2.f, (float(g.Height()) - h) / 2.f, w, h);
    const IText style(15.f, IColor(255, 240, 240, 236), nullptr);
    g.AttachControl(new AboutBoxControl(box, lines, style, IColor(240, 32, 32, 34)), kAboutBoxTag);
  });
}

ParamIndication IGfxEditorDelegate::ParamIndicationOf(int paramIdx) const {
  const auto it = mIndications.find(paramIdx);
  // Parameters with nothing stored get a default-constructed indication.
  return it == mIndications.end() ? ParamIndication() : it->second;
}

void IGfxEditorDelegate::SetParamIndication(int paramIdx, const ParamIndication& indication) {
  // Stored even while the editor is closed, so LayoutUI can show it later.
  mIndications[paramIdx] = indication;
  WithEditor([&](IGfxContext& g) { g.SetParamIndication(paramIdx, indication); });
}

void IGfxEditorDelegate::CommitTypedValue(IGfxContext& g, int paramIdx, double normalized) {
  // Begin and End bracket both paths, so the host sees exactly one gesture.
  BeginInformHostOfParamChangeFromUI(paramIdx);
  if (IControl* control = g.GetControlWithParamIdx(paramIdx)) {
    // Through the control, so it and its peers show the value at once.
    const int valIdx = control->LinkedToParam(paramIdx);
    // Setting the control's value, rather than sending it directly, keeps the control in step with
    // what the host hears.
    control->SetValue(normalized, valIdx);
    control->SetDirty(true, valIdx);
  } else {
    SendParameterValueFromUI(paramIdx, normalized);
  }
  EndInformHostOfParamChangeFromUI(paramIdx);
}

void* IGfxEditorDelegate::OpenWindow(void* parent) {
  // Any earlier context is closed and deleted first, so at most one exists.
  CloseWindow();
  void* window = nullptr;
  {
    std::lock_guard lock(mGraphicsLock);
    mGraphics = CreateGraphics();
    // The return happens inside the lock and before the open flag is set, so the editor still
    // counts as closed.
    if (!mGraphics) return nullptr;
    // Reopens at the last size and scale. The height goes through EditorHeightAtOpening, which a
    // plug-in may override.
    if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f) {
      mGraphics->Resize(mLastWidth, EditorHeightAtOpening(mLastHeight), mLastScale, true);
    }
    if (mScreenScale != 1.f) mGraphics->SetScreenScale(mScreenScale);
    // Set before the platform window opens, so anything that checks EditorIsOpen during the layout
    // sees true.
    mEditorOpen.store(true, std::memory_order_release);
    // The window runs LayoutUI and OnUIOpen once its surface exists.
    window = mGraphics->OpenWindow(parent);
  }
  // Runs outside the lock, once the window exists.
  OnEditorOpenChanged(true);
  return window;
}

void IGfxEditorDelegate::CloseWindow() {
  // A host callback made from inside a close must not close twice.
  if (mClosing) return;
  mClosing = true;
  // Runs before the lock is taken and before the context goes away.
  OnUIClose();
  // Read before the flag is cleared, so OnEditorOpenChanged fires only when an editor was actually
  // open.
  const bool wasOpen = EditorIsOpen();
  {
    std::lock_guard lock(mGraphicsLock);
    mEditorOpen.store(false, std::memory_order_release);
    if (mGraphics) {
      // The size and scale are kept for the next OpenWindow in this instance.
      mLastWidth = mGraphics->Width();
      mLastHeight = mGraphics->Height();
      mLastScale = mGraphics->GetDrawScale();
      mGraphics->CloseWindow();
      delete mGraphics;
      mGraphics = nullptr;
    }
  }
  if (wasOpen) OnEditorOpenChanged(false);
  mClosing = false;
}

void IGfxEditorDelegate::WithEditor(const std::function<void(IGfxContext&)>& f) {
  std::lock_guard lock(mGraphicsLock);
  if (!mGraphics) return;
  // The delegate's lock is taken first, then the display lock, as the header requires. Locals are
  // destroyed in reverse order, so the display lock is released first.
  auto display = LockDisplay();
  // The recursive mutex lets f call WithEditor again on the same thread.
  f(*mGraphics);
}

void IGfxEditorDelegate::SetScreenScale(float scale) {
  std::lock_guard lock(mGraphicsLock);
  // Kept even with no editor, so OpenWindow can apply it later. The recursive lock allows the
  // nested WithEditor.
  mScreenScale = scale;
  WithEditor([scale](IGfxContext& g) { g.SetScreenScale(scale); });
}

bool IGfxEditorDelegate::OnKeyDown(const IKeyPress& key) { return RouteKey(key, false); }

bool IGfxEditorDelegate::OnKeyUp(const IKeyPress& key) { return RouteKey(key, true); }

// Keys from the host reach the control under the pointer, as the window's own keys do.
bool IGfxEditorDelegate::RouteKey(const IKeyPress& key, bool isUp) {
  // Stays false when the editor is closed, so the host gets the key back.
  bool used = false;
  WithEditor([&](IGfxContext& g) {
    float x = 0.f, y = 0.f;
    g.GetMouseLocation(x, y);
    used = isUp ? g.OnKeyUp(x, y, key) : g.OnKeyDown(x, y, key);
  });
  return used;
}

void IGfxEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue) {
  WithEditor([&](IGfxContext& g) {
    // Only value 0 of the tagged control receives it.
    if (IControl* control = g.GetControlWithTag(ctrlTag)) control->SetValueFromDelegate(normalizedValue, 0);
  });
}

void IGfxEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) {
  WithEditor([&](IGfxContext& g) {
    if (IControl* control = g.GetControlWithTag(ctrlTag)) control->OnMsgFromDelegate(msgTag, dataSize, data);
  });
}

void IGfxEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  WithEditor([&](IGfxContext& g) {
    if (!normalized) {
      const IParam* param = GetParam(paramIdx);
      if (!param) return;
      // A plain value is converted to normalised form and clamped to 0..1. An unknown parameter
      // stops here, but OnParamChangeUI below still runs.
      value = std::clamp(param->ToNormalized(value), 0.0, 1.0);
    }
    g.ForAllControlsFunc([&](IControl* control) {
      for (int v = 0; v < control->NVals(); ++v) {
        // Every value of every control bound to the parameter follows it, not just the first one.
        if (control->GetParamIdx(v) == paramIdx) control->SetValueFromDelegate(value, v);
      }
    });
  });
  // Runs even when the editor is closed.
  OnParamChangeUI(paramIdx, kParamSourceDelegate);
}

bool IGfxEditorDelegate::GetParamDefaultNormalized(int paramIdx, double& normalized) const {
  const IParam* param = GetParam(paramIdx);
  if (!param) return false;
  // The default is converted to normalised form. The result is false only when there is no
  // parameter.
  normalized = param->ToNormalized(param->GetDefault());
  return true;
}

void IGfxEditorDelegate::OnParentWindowResize(int widthPx, int heightPx) {
  WithEditor([&](IGfxContext& g) {
    const float ps = g.GetPlatformWindowScale();
    const int w0 = g.Width(), h0 = g.Height();
    const float s0 = g.GetDrawScale();
    const auto windowSize = [&](float s, int& w, int& h) {
      // Mirrors how a size comes out in pixels: points × scale are truncated to whole points, then
      // × the platform scale are truncated to pixels.
      w = int(float(int(float(w0) * s)) * ps);
      h = int(float(int(float(h0) * s)) * ps);
    };
    const auto reproduces = [&](float s) {
      if (s < kMinDrawScale || s > kMaxDrawScale) return false;
      int w = 0, h = 0;
      windowSize(s, w, h);
      return w == widthPx && h == heightPx;
    };
    const float fw = float(widthPx) / ps, fh = float(heightPx) / ps;

    // This editor scales rather than re-lays out: find a draw scale that gives
    // the host's pixels exactly.
    if (w0 > 0 && h0 > 0) {
      // When the current scale already gives the host's pixels, the layout stays as it is.
      if (reproduces(s0)) {
        g.Resize(w0, h0, s0, false);
        return;
      }
      const float e = float(TargetPoints(fw, widthPx, ps)), f = float(TargetPoints(fh, heightPx, ps));
      // The larger of the two ratios is used, clamped to the allowed scales. Example: a 600 × 400
      // editor at platform scale 1, given 900 × 600 pixels, gets targets 900 and 600, so s = 1.5.
      // Then 600 × 1.5 = 900 and 400 × 1.5 = 600 reproduce the pixels.
      const float s = std::clamp(std::max(e / float(w0), f / float(h0)), kMinDrawScale, kMaxDrawScale);
      // The neighbouring floats just below and above s are also tried, to absorb rounding in the
      // truncations.
      for (float candidate : {s, std::nextafter(s, 0.f), std::nextafter(s, kMaxDrawScale * 2.f)}) {
        if (reproduces(candidate)) {
          g.Resize(w0, h0, candidate, false);
          return;
        }
      }
    }
    // No scale gives that size: take it in points at scale 1.
    g.Resize(int(fw), int(fh), 1.f, false);
  });
}

}  // namespace trellis::gfx
