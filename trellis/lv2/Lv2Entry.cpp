// The LV2 module's entry, lv2_descriptor: one descriptor per edition the
// plug-in defines, each creating a Door around a new instance.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "trellis/lv2/InlineDisplay.h"
#include "trellis/lv2/Lv2Door.h"
#include "trellis/lv2/Lv2Edition.h"

namespace trellis::lv2 {

namespace {

// Capacity of the fixed descriptor table: editions beyond this many are never offered to the host.
constexpr int kMaxEditions = 8;

// Finds the edition by comparing the descriptor's URI with each edition's URI. A descriptor built
// by Descriptors therefore finds its own edition. Null or unknown URIs give null.
const Edition* EditionOf(const LV2_Descriptor* descriptor) {
  if (!descriptor || !descriptor->URI) return nullptr;
  for (int i = 0; i < kEditionCount; ++i)
    if (!std::strcmp(kEditions[i].uri, descriptor->URI)) return &kEditions[i];
  return nullptr;
}

// Returns null for a descriptor of no known edition, so the host's instantiate fails. Otherwise
// the new Door is the LV2 handle.
LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundlePath,
                       const LV2_Feature* const* features) {
  const Edition* edition = EditionOf(descriptor);
  return edition ? Door::Create(*edition, rate, bundlePath, features) : nullptr;
}

// Each handler forwards to the Door behind the handle. Cleanup deletes it, so the handle is dead
// afterwards.
void ConnectPort(LV2_Handle h, uint32_t port, void* data) { Door::FromHandle(h)->ConnectPort(port, data); }
void Activate(LV2_Handle h) { Door::FromHandle(h)->Activate(); }
void Run(LV2_Handle h, uint32_t n) { Door::FromHandle(h)->Run(n); }
void Deactivate(LV2_Handle h) { Door::FromHandle(h)->Deactivate(); }
void Cleanup(LV2_Handle h) { delete Door::FromHandle(h); }

// The state flags and features are ignored; only store and handle reach the Door.
LV2_State_Status Save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
  return Door::FromHandle(h)->Save(store, handle);
}

LV2_State_Status Restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*) {
  return Door::FromHandle(h)->Restore(retrieve, handle);
}

const LV2_State_Interface kStateInterface = {Save, Restore};

InlineDisplayImage* RenderInlineDisplay(LV2_Handle h, uint32_t width, uint32_t maxHeight) {
  return Door::FromHandle(h)->RenderInlineDisplay(width, maxHeight);
}

const InlineDisplayInterface kInlineDisplayInterface = {RenderInlineDisplay};

// Every edition shares these tables; a null or unknown URI gives null.
const void* ExtensionData(const char* uri) {
  if (uri && !std::strcmp(uri, LV2_STATE__interface)) return &kStateInterface;
  if (uri && !std::strcmp(uri, kInlineDisplayInterfaceUri)) return &kInlineDisplayInterface;
  return nullptr;
}

// Filled once, on the first lv2_descriptor call through the function-local static. Only entries
// below both kEditionCount and kMaxEditions are set.
struct Descriptors {
  LV2_Descriptor table[kMaxEditions];
  Descriptors() {
    for (int i = 0; i < kEditionCount && i < kMaxEditions; ++i)
      table[i] = {kEditions[i].uri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData};
  }
};

}  // namespace

}  // namespace trellis::lv2

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  static const trellis::lv2::Descriptors descriptors;
  // Any index past either bound gives null, which ends the host's enumeration. With two editions,
  // 0 and 1 give descriptors and 2 gives null.
  if (index >= static_cast<uint32_t>(trellis::lv2::kEditionCount) || index >= trellis::lv2::kMaxEditions)
    return nullptr;
  return &descriptors.table[index];
}
