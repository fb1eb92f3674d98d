// The module's lv2ui_descriptor: one X11 UI per edition, "<plug-in URI>#ui",
// all served by the same editor.
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>
#include <vector>

#include "trellis/lv2/Lv2Ui.h"

namespace trellis::lv2 {

namespace {

// Any exception from Create becomes a null handle, so none crosses the C boundary.
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) noexcept {
  try {
    return Ui::Create(pluginUri, write, controller, widget, features);
  } catch (...) {
    return nullptr;
  }
}

// A null handle is fine, since deleting null does nothing.
void Cleanup(LV2UI_Handle handle) noexcept { delete static_cast<Ui*>(handle); }

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept {
  if (handle) static_cast<Ui*>(handle)->PortEvent(port, size, format, buffer);
}

// A null handle reports 1, which asks the host to close the UI.
int Idle(LV2UI_Handle handle) noexcept { return handle ? static_cast<Ui*>(handle)->Idle() : 1; }

// The host calls back with the UI's own handle, so the table's handle field stays null.
int Resize(LV2UI_Feature_Handle handle, int width, int height) noexcept {
  return handle ? static_cast<Ui*>(handle)->HostResize(width, height) : 1;
}

const LV2UI_Idle_Interface kIdle = {Idle};
const LV2UI_Resize kResize = {nullptr, Resize};

const void* ExtensionData(const char* uri) noexcept {
  if (!uri) return nullptr;
  if (!std::strcmp(uri, LV2_UI__idleInterface)) return &kIdle;
  if (!std::strcmp(uri, LV2_UI__resize)) return &kResize;
  return nullptr;
}

// list is built only after uris is complete, so the c_str pointers it keeps are never moved by
// later growth of uris.
struct Descriptors {
  std::vector<std::string> uris;
  std::vector<LV2UI_Descriptor> list;

  Descriptors() {
    uris.reserve(static_cast<size_t>(kEditionCount));
    // Each UI URI is the edition's plug-in URI with "#ui" appended.
    for (int i = 0; i < kEditionCount; ++i) uris.push_back(std::string(kEditions[i].uri) + "#ui");
    for (const std::string& uri : uris) list.push_back({uri.c_str(), Instantiate, Cleanup, PortEvent, ExtensionData});
  }
};

}  // namespace

}  // namespace trellis::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  static const trellis::lv2::Descriptors descriptors;
  // One UI per edition: with two editions, indices 0 and 1 give descriptors and 2 gives null.
  return index < descriptors.list.size() ? &descriptors.list[index] : nullptr;
}
