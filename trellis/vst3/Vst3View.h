// The editor as a VST3 view (IPlugView for X11EmbedWindowID): the same editor
// the CLAP module shows, opened through the instance's clap.gui functions in
// the window the host gives.
//
// While the view is open it is the instance's editor host link: the editor's
// gestures, values, preset loads and size requests are queued and handed to
// the host on its main thread, as IComponentHandler beginEdit / performEdit /
// endEdit, restartComponent and IPlugFrame::resizeView.
//
// Where the frame offers the host's run loop (Linux::IRunLoop) the editor
// runs on it, on the host's thread: an event handler on the editor's X
// connection takes its input, and one timer at the editor's frame rate draws
// it (values, meters) and hands the reports on; the editor starts no thread
// of its own. A host without a run loop gets the editor on its own display
// timer, and the reports at the host's next call into the plug-in on its
// main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "gfx/linux/HostEventLoop.h"
#include "trellis/EditorHostLink.h"
#include "trellis/UiMessageQueue.h"
#include "trellis/clap/abi/clap.h"
#include "trellis/vst3/abi/Vst3.h"

namespace trellis {
class IClapPlugin;
}

namespace trellis::vst3 {

// What the view needs of the object that made it.
class ViewOwner {
 public:
  virtual ~ViewOwner() = default;
  virtual void RetainOwner() noexcept = 0;
  virtual void ReleaseOwner() noexcept = 0;
  // Main thread: the host's component handler, or null.
  virtual IComponentHandler* Handler() const noexcept = 0;
  // Main thread: the normalized VST3 value of a parameter's plain value.
  virtual double NormalizedOf(int paramIdx, double plain) const noexcept = 0;
  // Main thread: work the owner keeps for the host's main thread, the open
  // view's HandToHost included.
  virtual void ServiceMainThread() noexcept = 0;
  // Main thread: the view whose editor is open, from its opening to its close.
  virtual void ViewOpened(class View* view) noexcept = 0;
  virtual void ViewClosed() noexcept = 0;
};

class View final : public IEditorHostLink, private gfx::HostEventLoop {
 public:
  // Null when the instance has no editor. The view holds one reference, the
  // caller's.
  static IPlugView* Create(ViewOwner& owner, IClapPlugin& plugin) noexcept;

  // IEditorHostLink: editor display thread or main thread.
  void BeginParamGesture(int paramIdx) override;
  void ParamValueChanged(int paramIdx, double normalizedValue) override;
  void EndParamGesture(int paramIdx) override;
  void AllParamsChanged() override;
  void RequestEditorSize(int widthPx, int heightPx) override;

  // Main thread: hands the queued reports to the host.
  void HandToHost() noexcept;
  // Main thread: the instance is going (a host that terminates the plug-in
  // before releasing the view): the editor closes and the view answers
  // nothing more.
  void InstanceGone() noexcept;

 private:
  View(ViewOwner& owner, IClapPlugin& plugin);
  ~View() override;

  template <typename I>
  struct Face {
    I iface;
    View* view;
  };
  template <typename I>
  static View* From(I* iface) noexcept {
    return reinterpret_cast<Face<I>*>(iface)->view;
  }
  tresult QueryInterface(const char* iid, void** obj) noexcept;
  uint32_t AddRef() noexcept { return ++mRefs; }
  uint32_t Release() noexcept;

  tresult Attached(void* parent, FIDString type) noexcept;
  tresult Removed() noexcept;
  tresult GetSize(ViewRect* rect) noexcept;
  tresult OnSize(ViewRect* rect) noexcept;
  tresult SetFrame(IPlugFrame* frame) noexcept;
  tresult CheckSizeConstraint(ViewRect* rect) noexcept;
  tresult SetContentScale(ScaleFactor factor) noexcept;
  void CloseEditor() noexcept;

  // gfx::HostEventLoop: the host's run loop takes the editor's window.
  bool Attach(gfx::IGfxX11& window) override;
  void Detach(gfx::IGfxX11& window) override;
  // The frame's run loop, when it offers one.
  void QueryRunLoop() noexcept;
  // (Re)registers the timer at `ms`; false when the run loop refuses.
  bool RegisterTimer(TimerInterval ms) noexcept;
  void UnregisterTimer() noexcept;
  void OnTimer() noexcept;
  void OnConnectionReadable() noexcept;

  static const IPlugViewVtbl sView;
  static const IPlugViewContentScaleSupportVtbl sScale;
  static const ITimerHandlerVtbl sTimer;
  static const IEventHandlerVtbl sEvents;

  struct Message {
    enum Kind : int32_t { kBegin, kValue, kEnd };
    int32_t kind = kValue;
    int32_t paramIdx = 0;
    double normalized = 0.0;
  };

  std::atomic<uint32_t> mRefs{1};
  Face<IPlugView> mView;
  Face<IPlugViewContentScaleSupport> mScale;
  Face<ITimerHandler> mTimer;
  Face<IEventHandler> mEvents;
  ViewOwner& mOwner;
  IClapPlugin& mPlugin;
  const clap_plugin* mClap = nullptr;
  const clap_plugin_gui* mGui = nullptr;
  bool mCreated = false;
  bool mAttached = false;
  bool mInstanceGone = false;
  IPlugFrame* mFrame = nullptr;
  IRunLoop* mRunLoop = nullptr;
  bool mTimerRegistered = false;
  bool mEventsRegistered = false;
  // The editor's window while the run loop drives it.
  gfx::IGfxX11* mWindow = nullptr;
  // A size the host set before the editor was shown, in pixels.
  uint32_t mPendingWidth = 0, mPendingHeight = 0;

  UiMessageQueue<Message, 1024> mMessages;
  std::atomic<bool> mAllParamsChanged{false};
  std::atomic<uint64_t> mRequestedSize{0};  // width << 32 | height; 0 for none
  std::vector<bool> mGestureOpen;           // main thread
};

}  // namespace trellis::vst3
