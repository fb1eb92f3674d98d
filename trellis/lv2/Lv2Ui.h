// The editor as an LV2 user interface (ui:X11UI): the same editor the CLAP
// module shows, embedded in the host's ui:parent window.
//
// With instance access the editor opens on the plug-in's own instance, so
// meters, displays and the preset bar are live exactly as in CLAP. Without
// it the UI keeps a private instance as the editor's model: port events set
// its parameters and its meters. Either way the editor's gestures, values
// and preset loads reach the host through write_function, framed by
// ui:touch, from the host's UI thread (idle); size requests go through
// ui:resize, and the host's own resizes come back through the UI's resize
// interface.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "trellis/EditorHostLink.h"
#include "trellis/UiMessageQueue.h"
#include "trellis/clap/abi/clap.h"
#include "trellis/lv2/Lv2Edition.h"

namespace trellis {
class IClapPlugin;
}

namespace trellis::lv2 {

class PrivateInstanceHost;

class Ui final : public IEditorHostLink {
 public:
  // Null, with the reason on stderr, for an unknown plug-in, a host without
  // ui:parent or write_function, or an editor that cannot open.
  static Ui* Create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller,
                    LV2UI_Widget* widget, const LV2_Feature* const* features);
  ~Ui() override;
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // Host's UI thread.
  void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
  // Sends what the editor reported since the last call; 0 while the UI is open.
  int Idle();
  // The host resized the editor's window (pixels).
  int HostResize(int width, int height);

  bool UsesPluginInstance() const noexcept { return !mPrivate; }

  // IEditorHostLink: editor display thread or main thread.
  void BeginParamGesture(int paramIdx) override;
  void ParamValueChanged(int paramIdx, double normalizedValue) override;
  void EndParamGesture(int paramIdx) override;
  void AllParamsChanged() override;
  void RequestEditorSize(int widthPx, int heightPx) override;
  bool MirrorsAnotherInstance() const override { return mPrivate != nullptr; }

 private:
  struct Message {
    enum Kind : int32_t { kBegin, kValue, kEnd };
    int32_t kind = kValue;
    int32_t paramIdx = 0;
    float value = 0.f;  // the port value: the parameter's real value
  };

  Ui(const Edition& edition, LV2UI_Write_Function write, LV2UI_Controller controller);
  bool Open(void* parent, IClapPlugin* instance, const LV2_Feature* const* features);
  void ApplyHostValue(int paramIdx, float value);
  void SendParam(int paramIdx, float value);
  void Touch(int paramIdx, bool grabbed);
  void TellHostSize();

  const Edition& mEdition;
  PortLayout mLayout;
  LV2UI_Write_Function mWrite;
  LV2UI_Controller mController;
  const LV2UI_Resize* mHostResize = nullptr;
  const LV2UI_Touch* mHostTouch = nullptr;

  IClapPlugin* mPlugin = nullptr;
  const clap_plugin* mClap = nullptr;
  const clap_plugin_gui* mGui = nullptr;
  const clap_plugin_params* mParams = nullptr;
  // Set without instance access: the editor's model, and the host it talks to.
  std::unique_ptr<PrivateInstanceHost> mPrivate;

  UiMessageQueue<Message, 1024> mMessages;
  std::atomic<bool> mAllParamsChanged{false};
  std::atomic<uint64_t> mRequestedSize{0};  // width << 32 | height; 0 for none
  // UI thread: the gestures the host was told of and not yet ended.
  std::vector<bool> mGestureOpen;
  // UI thread: meter levels from the meter ports, and whether they changed.
  std::vector<float> mMeterLevels;
  bool mMetersChanged = false;
};

}  // namespace trellis::lv2
