/*
 * Runs the CLAP editor as an LV2 X11 UI. Create checks the edition, the parent window and the
 * write function, and takes the instance from instance access if offered. Open either uses that
 * instance or makes a private one, then creates, scales, parents and shows the CLAP GUI and
 * registers this object as the instance's editor link. The editor's reports come in through the
 * IEditorHostLink methods, into a queue and two atomics. Idle drains these on the host's UI thread
 * into write_function and ui:touch calls. PortEvent brings parameter and meter ports back.
 */
#include "trellis/lv2/Lv2Ui.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "trellis/clap/IClapPlugin.h"
#include "trellis/lv2/Lv2Door.h"
#include "trellis/lv2/PrivateInstanceHost.h"

namespace trellis::lv2 {

namespace {

// Walks the null-terminated feature array. Features with a null URI are skipped, and a null array
// finds nothing.
const LV2_Feature* FindFeature(const LV2_Feature* const* features, const char* uri) {
  if (!features) return nullptr;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return *f;
  return nullptr;
}

const void* FeatureData(const LV2_Feature* const* features, const char* uri) {
  const LV2_Feature* f = FindFeature(features, uri);
  return f ? f->data : nullptr;
}

const Edition* EditionOf(const char* pluginUri) {
  if (!pluginUri) return nullptr;
  for (int i = 0; i < kEditionCount; ++i)
    if (std::strcmp(kEditions[i].uri, pluginUri) == 0) return &kEditions[i];
  return nullptr;
}

// The host's pixels per point (ui:scaleFactor), when it says; 0 otherwise.
float HostScaleFactor(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(FeatureData(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) return 0.f;
  // Both URIs are mapped through the host's map so they can be compared with the option keys and
  // types.
  const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  // The option list ends at key 0. Only a float option of exactly sizeof(float) bytes counts. A
  // non-finite or non-positive scale gives 0, which callers read as "not given".
  for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
    if (o->key != scaleKey || o->type != floatType || o->size != sizeof(float) || !o->value) continue;
    float scale = 0.f;
    std::memcpy(&scale, o->value, sizeof scale);
    return std::isfinite(scale) && scale > 0.f ? scale : 0.f;
  }
  return 0.f;
}

// One parameter event for the private instance's params flush.
struct SingleEvent {
  clap_event_param_value event{};
  clap_input_events list{};

  // Builds a one-event input list whose ctx points back at this object. The object must not move
  // or die while the list is used; ApplyHostValue keeps it local for one flush.
  SingleEvent(int paramIdx, double value) {
    event.header = {sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = static_cast<clap_id>(paramIdx);
    // The -1 wildcards make the value apply to the parameter as a whole, not to one note, port,
    // channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    list.ctx = this;
    list.size = [](const clap_input_events*) noexcept -> uint32_t { return 1; };
    list.get = [](const clap_input_events* l, uint32_t i) noexcept -> const clap_event_header* {
      return i == 0 ? &static_cast<const SingleEvent*>(l->ctx)->event.header : nullptr;
    };
  }
};

}  // namespace

Ui::Ui(const Edition& edition, LV2UI_Write_Function write, LV2UI_Controller controller)
    : mEdition(edition), mLayout{0, edition.channels, edition.meters}, mWrite(write), mController(controller) {}

Ui* Ui::Create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
               const LV2_Feature* const* features) {
  const Edition* edition = EditionOf(pluginUri);
  if (!edition) {
    std::fprintf(stderr, "Vantor UI: unknown plug-in <%s>\n", pluginUri ? pluginUri : "");
    return nullptr;
  }
  void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
  if (!parent) {
    // The editor is a child window only; it has no window of its own to offer.
    std::fprintf(stderr, "Vantor UI: the host gave no ui:parent window to embed the editor in\n");
    return nullptr;
  }
  if (!write || !widget) {
    std::fprintf(stderr, "Vantor UI: the host gave no write function or widget\n");
    return nullptr;
  }
  IClapPlugin* instance = nullptr;
  // The instance-access data is the plug-in's LV2 handle, mapped to its plug-in object through the
  // Door.
  if (void* handle = const_cast<void*>(FeatureData(features, LV2_INSTANCE_ACCESS_URI)))
    instance = &Door::FromHandle(handle)->Plugin();

  // Allocation failure gives null instead of throwing. The unique_ptr deletes the Ui when Open
  // fails.
  std::unique_ptr<Ui> ui(new (std::nothrow) Ui(*edition, write, controller));
  if (!ui || !ui->Open(parent, instance, features)) return nullptr;
  // The widget is the editor's window when the plug-in has a UI object, otherwise null.
  void* window = ui->mPlugin->GetUI() ? ui->mPlugin->GetUI()->GetWindow() : nullptr;
  *widget = window;
  return ui.release();
}

bool Ui::Open(void* parent, IClapPlugin* instance, const LV2_Feature* const* features) {
  // A second UI on an instance whose editor is already shown gets an editor
  // of its own, fed by ports like a host without instance access.
  if (instance && instance->GetEditorHostLink()) instance = nullptr;
  if (!instance) {
    mPrivate = std::make_unique<PrivateInstanceHost>();
    instance = mPrivate->Create(mEdition);
    if (!instance) {
      std::fprintf(stderr, "Vantor UI: the editor's instance could not be made\n");
      return false;
    }
  }
  mPlugin = instance;
  mClap = instance->clapPlugin();
  mGui = static_cast<const clap_plugin_gui*>(mClap->get_extension(mClap, CLAP_EXT_GUI));
  mParams = static_cast<const clap_plugin_params*>(mClap->get_extension(mClap, CLAP_EXT_PARAMS));
  // Both the GUI and the params extension are required.
  if (!mGui || !mParams) return false;
  // Recomputed with the real parameter count. With 10 parameters, 2 channels and 1 meter: latency
  // 10, free-wheel 11, meters 12–13, audio in 14–15, out 16–17, sidechain 18–19.
  mLayout = LayoutOf(mEdition, instance->NParams());
  // One gesture flag per parameter, indexed like the parameter ports.
  mGestureOpen.assign(static_cast<size_t>(instance->NParams()), false);
  mMeterLevels.assign(static_cast<size_t>(mLayout.MeterCount()), 0.f);
  mHostResize = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
  mHostTouch = static_cast<const LV2UI_Touch*>(FeatureData(features, LV2_UI__touch));
  // A host struct with a null function counts as absent, so later calls need only test the
  // pointer.
  if (mHostResize && !mHostResize->ui_resize) mHostResize = nullptr;
  if (mHostTouch && !mHostTouch->touch) mHostTouch = nullptr;

  // The link is set before the GUI is created; if opening fails it is cleared again.
  instance->SetEditorHostLink(this);
  // An embedded X11 GUI, not floating, because it will be parented into the host's window.
  bool opened = mGui->create(mClap, CLAP_WINDOW_API_X11, false);
  if (opened) {
    // The scale is set only when the host gave a usable ui:scaleFactor.
    if (const float scale = HostScaleFactor(features); scale > 0.f) mGui->set_scale(mClap, scale);
    uint32_t w = 0, h = 0;
    mGui->get_size(mClap, &w, &h);
    clap_window window{CLAP_WINDOW_API_X11, {}};
    // The ui:parent pointer is passed as the X11 window id.
    window.x11 = reinterpret_cast<uintptr_t>(parent);
    opened = mGui->set_parent(mClap, &window) && mGui->show(mClap);
  }
  if (!opened) {
    std::fprintf(stderr, "Vantor UI: the editor window could not be opened\n");
    mGui->destroy(mClap);
    instance->SetEditorHostLink(nullptr);
    return false;
  }
  // Tells the host the editor's starting size through ui:resize.
  TellHostSize();
  return true;
}

Ui::~Ui() {
  // Nothing to undo when Open never reached the point of setting mPlugin.
  if (!mPlugin) return;
  // The window first: its display thread is the main source of reports.
  if (mGui) mGui->destroy(mClap);
  // A control still held when the UI goes is let go, so the host does not
  // keep the port in touch.
  for (size_t i = 0; i < mGestureOpen.size(); ++i)
    if (mGestureOpen[i]) Touch(static_cast<int>(i), false);
  // The link is removed only after the window is gone and held gestures are released. The private
  // instance goes last.
  mPlugin->SetEditorHostLink(nullptr);
  mPrivate.reset();
}

void Ui::TellHostSize() {
  uint32_t w = 0, h = 0;
  // Does nothing without ui:resize, or when the GUI reports no size.
  if (mHostResize && mGui->get_size(mClap, &w, &h))
    mHostResize->ui_resize(mHostResize->handle, static_cast<int>(w), static_cast<int>(h));
}

// --- editor to host ---

void Ui::BeginParamGesture(int paramIdx) { mMessages.Push({Message::kBegin, paramIdx, 0.f}); }

// Converts the normalized value to the parameter's real value, the value the port carries. Unknown
// parameters are dropped.
void Ui::ParamValueChanged(int paramIdx, double normalizedValue) {
  const IParam* param = mPlugin ? mPlugin->GetParam(paramIdx) : nullptr;
  if (!param) return;
  mMessages.Push({Message::kValue, paramIdx, static_cast<float>(param->FromNormalized(normalizedValue))});
}

void Ui::EndParamGesture(int paramIdx) { mMessages.Push({Message::kEnd, paramIdx, 0.f}); }

// A flag rather than a message, so many calls before one idle cause a single resend.
void Ui::AllParamsChanged() { mAllParamsChanged.store(true, std::memory_order_release); }

// Packs both dimensions into one atomic: 800×600 is 800 << 32 | 600. Non-positive sizes are
// ignored, so 0 keeps meaning "none", and a later request overwrites an earlier one.
void Ui::RequestEditorSize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) return;
  mRequestedSize.store(uint64_t(uint32_t(widthPx)) << 32 | uint32_t(heightPx), std::memory_order_release);
}

void Ui::Touch(int paramIdx, bool grabbed) {
  // A no-op when the host offers no ui:touch.
  if (mHostTouch) mHostTouch->touch(mHostTouch->handle, static_cast<uint32_t>(paramIdx), grabbed);
}

void Ui::SendParam(int paramIdx, float value) {
  // Format 0 is the plain float control-port protocol, matching what PortEvent accepts.
  mWrite(mController, static_cast<uint32_t>(paramIdx), sizeof(float), 0, &value);
}

int Ui::Idle() {
  if (mPrivate)
    mPrivate->RunMainThreadWork();
  else
    // The plug-in side has no main thread of its own: work the editor queued
    // for it (a preset load from the preset bar) runs here.
    mClap->on_main_thread(mClap);

  // Messages for indices outside the parameter count are dropped.
  const auto valid = [&](int idx) { return idx >= 0 && idx < static_cast<int>(mGestureOpen.size()); };
  Message m;
  while (mMessages.Pop(m)) {
    if (!valid(m.paramIdx)) continue;
    // A vector<bool> proxy, so assigning to open updates the stored flag.
    std::vector<bool>::reference open = mGestureOpen[static_cast<size_t>(m.paramIdx)];
    switch (m.kind) {
      case Message::kBegin:
        // Repeated begins produce a single touch-grab.
        if (!open) Touch(m.paramIdx, true);
        open = true;
        break;
      case Message::kValue:
        // A value outside a gesture (a wheel step, a typed value) is a
        // gesture of its own, so a host writing touch automation records it.
        if (!open) Touch(m.paramIdx, true);
        SendParam(m.paramIdx, m.value);
        if (!open) Touch(m.paramIdx, false);
        break;
      case Message::kEnd:
        // An end without a begin sends nothing.
        if (open) Touch(m.paramIdx, false);
        open = false;
        break;
    }
  }
  // Resends every parameter's current value. Each is framed as its own gesture unless the user
  // already holds it.
  if (mAllParamsChanged.exchange(false, std::memory_order_acquire)) {
    for (int i = 0; i < mPlugin->NParams(); ++i) {
      const bool open = mGestureOpen[static_cast<size_t>(i)];
      if (!open) Touch(i, true);
      SendParam(i, static_cast<float>(mPlugin->GetParam(i)->Value()));
      if (!open) Touch(i, false);
    }
  }
  // The exchange clears the request, so each size is sent once; 0 means no request.
  if (const uint64_t size = mRequestedSize.exchange(0, std::memory_order_acq_rel); size && mHostResize)
    mHostResize->ui_resize(mHostResize->handle, static_cast<int>(size >> 32), static_cast<int>(size & 0xffffffffu));
  // Meter ports only feed a private instance; the plug-in's own instance already has live meters.
  if (mPrivate && mMetersChanged) {
    mMetersChanged = false;
    mPlugin->ShowMeterLevels(mMeterLevels.data(), static_cast<int>(mMeterLevels.size()));
  }
  // Always 0, which keeps the UI open.
  return 0;
}

// --- host to editor ---

void Ui::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  // Accepts only the float protocol with a 4-byte, finite value.
  if (format != 0 || size != sizeof(float) || !buffer) return;
  float value = 0.f;
  std::memcpy(&value, buffer, sizeof value);
  if (!std::isfinite(value)) return;
  const int index = static_cast<int>(port);
  // Parameter ports share their index with the parameter. Meter ports are stored by offset from
  // FirstMeter; latency, free-wheel and audio ports are ignored.
  if (index < mLayout.nParams) {
    ApplyHostValue(index, value);
  } else if (index >= mLayout.FirstMeter() && index < mLayout.FirstMeter() + mLayout.MeterCount()) {
    mMeterLevels[static_cast<size_t>(index - mLayout.FirstMeter())] = value;
    mMetersChanged = true;
  }
}

void Ui::ApplyHostValue(int paramIdx, float value) {
  // On the plug-in's own instance the port reaches the editor through run(),
  // as a CLAP host's automation does; a gesture the user holds is left alone.
  if (!mPrivate || mGestureOpen[static_cast<size_t>(paramIdx)]) return;
  const IParam* param = mPlugin->GetParam(paramIdx);
  // The port value is clamped to the parameter's range. Continuous parameters are then sent
  // normalized, other types as the plain value.
  const double plain = param->Constrain(value);
  const bool continuous = param->Type() == kParamTypeDouble;
  SingleEvent event(paramIdx, continuous ? param->ToNormalized(plain) : plain);
  // Flushed with no output list, on the UI thread, into the never-activated private instance.
  mParams->flush(mClap, &event.list, nullptr);
}

int Ui::HostResize(int width, int height) {
  // Returns 0 when the GUI accepts the size, 1 for a non-positive size or a refusal.
  if (width <= 0 || height <= 0) return 1;
  return mGui->set_size(mClap, static_cast<uint32_t>(width), static_cast<uint32_t>(height)) ? 0 : 1;
}

}  // namespace trellis::lv2
