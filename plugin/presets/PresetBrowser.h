// What the editor's preset bar and menu ask of the instance: the presets there
// are, in menu order, which one is loaded, and the operations on them. The
// instance implements it; the editor holds no preset state of its own, so
// the loaded preset survives the editor closing.
#pragma once

#include <string>
#include <vector>

#include "plugin/presets/FactoryPresetGroups.h"

namespace quillmere {

struct PresetChoice {
  std::string name;
  int factorySlot = -1;     // a factory preset's slot, else -1
  std::string path;         // a user preset's file, else empty
  bool readable = true;     // false: a damaged user preset file, shown but never loaded
  EPresetGroup group = EPresetGroup::kOther;  // factory presets only
  bool IsUser() const { return factorySlot < 0; }
};

class PresetBrowser {
 public:
  virtual ~PresetBrowser() = default;

  // Factory presets in menu order (by group, then slot), then the user
  // presets by name. Reads the user folder each time.
  virtual std::vector<PresetChoice> ListPresets() const = 0;
  // The bar's text: the loaded preset's name, "Default" before any preset
  // was loaded, and a trailing " *" while a parameter differs from it.
  virtual std::string LoadedPresetText() const = 0;
  // The loaded preset as a choice (kind and name); factorySlot -1 and an empty
  // path when none.
  virtual PresetChoice LoadedPreset() const = 0;
  // Loads a preset as a host's preset load does (on the main thread; returns
  // at once). Unreadable choices are ignored.
  virtual void LoadPreset(const PresetChoice& choice) = 0;
  // The previous (-1) or next (+1) preset in menu order, wrapping around at
  // either end; from "Default", the first or the last.
  virtual void LoadNeighbour(int step) = 0;
  // Saves the current values as a user preset called `name` (replacing one
  // saved under the same file name), which becomes the loaded preset.
  virtual bool SaveUserPreset(const std::string& name, std::string* error) = 0;
  // Renames or deletes the loaded user preset; false when none is loaded.
  virtual bool RenameLoadedUserPreset(const std::string& name, std::string* error) = 0;
  virtual bool DeleteLoadedUserPreset() = 0;
  // The user preset folder, created when missing; empty when there is none.
  virtual std::string UserPresetFolderPath() const = 0;
};

}  // namespace quillmere
