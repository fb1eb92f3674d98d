// What the LV2 user interface needs from the plug-in side of the same module
// when the host offers instance access: the framework object behind an LV2
// instance handle. Defined by the plug-in's LV2 door.
#pragma once

namespace trellis {

class IClapPlugin;

namespace lv2 {

// The plug-in object behind `handle` (what this module's instantiate
// returned), or null for null.
IClapPlugin* PluginOfInstance(void* handle) noexcept;

}  // namespace lv2
}  // namespace trellis
