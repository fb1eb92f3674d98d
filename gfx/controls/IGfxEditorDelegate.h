// The editor delegate that owns the graphics context: opens and closes the
// editor window, runs the plug-in's layout function, forwards user changes to
// the plug-in side, pushes host changes and audio-side messages into the
// controls, and turns a host-imposed window size into a draw scale.
//
// Threads: the main thread opens and closes; the idle timer pushes values and
// messages; the display timer draws and dispatches input under the window's
// lock. Pushes take the delegate's own lock (so the context cannot be deleted
// under them) and then the window's lock (so no frame is drawn while controls
// change). The display thread never takes the delegate's lock, which keeps the
// main thread's close (it waits for the display timer) free of deadlock.
#pragma once

#include <atomic>
#include <map>
#include <functional>
#include <mutex>

#include <string>
#include <vector>

#include "gfx/IGfxContext.h"
#include "gfx/IGfxContextDelegate.h"
#include "gfx/GfxTypes.h"
#include "trellis/IEditorDelegate.h"

namespace trellis::gfx {

class IGfxContext;
class IControl;

class IGfxEditorDelegate : public trellis::IEditorDelegate, public IGfxContextDelegate {
 public:
  using MakeGraphicsFunc = std::function<IGfxContext*()>;
  using LayoutFunc = std::function<void(IGfxContext*)>;

  explicit IGfxEditorDelegate(int nParams);
  ~IGfxEditorDelegate() override;

  // Main thread.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void OnParentWindowResize(int widthPx, int heightPx) override;
  void SetScreenScale(float scale) override;
  bool OnKeyDown(const IKeyPress& key) override;
  bool OnKeyUp(const IKeyPress& key) override;

  // Idle timer thread.
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr) override;
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  // Main thread, while the window opens.
  virtual IGfxContext* CreateGraphics();
  void LayoutUI(IGfxContext* graphics) override;
  void OnUIOpen() override { IEditorDelegate::OnUIOpen(); }

  // The graphics context's view of this delegate (display timer thread).
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override = 0;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override = 0;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    IEditorDelegate::SendParameterValueFromUI(paramIdx, normalizedValue);
  }
  bool ConstrainEditorResize(int& width, int& height) const override {
    return IEditorDelegate::ConstrainEditorResize(width, height);
  }
  bool EditorResizeFromUI(int widthPx, int heightPx, bool needsPlatformResize) override {
    return IEditorDelegate::EditorResizeFromUI(widthPx, heightPx, needsPlatformResize);
  }
  bool GetParamDefaultNormalized(int paramIdx, double& normalized) const override;
  bool OnParamContextMenu(int paramIdx, float xPx, float yPx) override {
    return RequestHostParamMenu(paramIdx, int(xPx), int(yPx));
  }

  // What the editor's menu items do (main thread; nothing while the editor is
  // closed, except the resets, which reach the host all the same).
  // Typed entry of the parameter over its control; false without one.
  bool PromptForParamValue(int paramIdx);
  // Each change is one gesture to the host, as if the user had made it on
  // the parameter's control (through the control while the editor is open).
  void SetParamFromUI(int paramIdx, double normalizedValue);
  void ResetParamToDefaultFromUI(int paramIdx);
  void ResetAllParamsToDefaultFromUI();
  // A notice over the middle of the editor; a click closes it.
  void ShowAboutBox();
  // The editor's graph panel, for the whole-plugin menu ("Show Graph" /
  // "Hide Graph"): none by default. ShowGraphPanel is false when nothing
  // changed (the host refused the size).
  virtual bool HasGraphPanel() const { return false; }
  virtual bool GraphPanelShown() const { return false; }
  virtual bool ShowGraphPanel(bool /*show*/) { return false; }
  // The host's indication of a parameter, drawn over its control.
  void SetParamIndication(int paramIdx, const ParamIndication& indication);
  ParamIndication ParamIndicationOf(int paramIdx) const;

  // Main thread: true while the host keeps an editor that it may hide and
  // show again (from creating it to destroying it). Meanwhile the decoded
  // artwork outlives a closed window, so a window shown again draws at once;
  // releasing the hold frees it when no editor is open.
  void HoldEditorResources(bool hold);

  // Main thread, usually in the plug-in's constructor.
  void SetMakeGraphicsFunc(MakeGraphicsFunc f) { mMakeGraphicsFunc = std::move(f); }
  void SetLayoutFunc(LayoutFunc f) { mLayoutFunc = std::move(f); }

  // Main thread, or inside WithEditor. Null while the editor is closed.
  IGfxContext* GetUI() const { return mGraphics; }
  // Any thread.
  bool EditorIsOpen() const { return mEditorOpen.load(std::memory_order_acquire); }
  // Main thread, after the editor has opened or closed.
  virtual void OnEditorOpenChanged(bool /*open*/) {}
  // Any thread: runs f(context) while the context can neither close nor draw;
  // does nothing when the editor is closed.
  void WithEditor(const std::function<void(IGfxContext&)>& f);

  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }
  float GetLastScale() const { return mLastScale; }
  // Main thread: the host's pixels per point.
  float GetScreenScale() const { return mScreenScale; }
  // Main thread: the draw scale an editor opens at before any has been open
  // in this instance (a plug-in may remember one per user).
  virtual float InitialDrawScale() const { return 1.f; }
  // Main thread: the height in points of an editor opened now: the last
  // editor's in this instance, else `layoutHeightPt` (a plug-in whose layout
  // grows, as by a panel, says its own).
  virtual int EditorHeightAtOpening(int layoutHeightPt) const { return mLastHeight > 0 ? mLastHeight : layoutHeightPt; }

 protected:
  // Display timer thread: asks the host to pop up its menu for the parameter
  // at (x, y) pixels of the window; false when the host has none.
  virtual bool RequestHostParamMenu(int /*paramIdx*/, int /*xPx*/, int /*yPx*/) { return false; }
  // The lines of the About notice.
  virtual std::vector<std::string> AboutLines() const { return {}; }

  // The lock that the display timer holds while it draws; none by default.
  virtual std::unique_lock<std::recursive_mutex> LockDisplay() { return {}; }

 protected:
  // Display timer thread (or inside WithEditor): typed entry of the parameter
  // behind the control's value `valIdx`, in the text field over the control,
  // pre-filled with the value as the host shows it. A commit is one gesture.
  bool OpenValueEntry(IGfxContext& g, const IControl& control, int valIdx);

 private:
  bool RouteKey(const IKeyPress& key, bool isUp);
  void CommitTypedValue(IGfxContext& g, int paramIdx, double normalized);

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;
  IGfxContext* mGraphics = nullptr;
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.f;
  // The host's pixels per point; hosts set it before the window exists.
  float mScreenScale = 1.f;
  bool mClosing = false;
  bool mHoldingResources = false;
  std::atomic<bool> mEditorOpen{false};
  // Main thread: what the host indicated, shown again by an editor opened later.
  std::map<int, ParamIndication> mIndications;
  // Guards mGraphics against the idle timer while the main thread replaces it.
  std::recursive_mutex mGraphicsLock;
};

}  // namespace trellis::gfx
