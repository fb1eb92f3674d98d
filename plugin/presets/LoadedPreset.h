// Which preset the instance loaded last and the values it set, so the editor
// can show its name and mark it modified once any parameter differs. Written
// on the main thread (loads) or the display timer (saving), read by the idle
// timer: a mutex guards it; the audio thread never touches it.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "plugin/presets/PresetBrowser.h"
#include "plugin/presets/UserPresetFile.h"

namespace quillmere {

class LoadedPreset {
 public:
  // The text shown while no preset was loaded.
  static constexpr const char* kNoPresetText = "Default";

  // Records `choice` as loaded with the values it set. A choice with neither
  // slot nor path records "no preset" with these values as its reference.
  void Set(const PresetChoice& choice, const presets::UserPresetValues& values);
  PresetChoice Get() const;
  // The values recorded with the loaded preset.
  presets::UserPresetValues Values() const;
  // A load the editor asked for and the main thread has yet to run: the
  // arrows step on from it, so two quick clicks move two presets. Cleared by
  // the next Set, or by ClearRequested when the load failed.
  void SetRequested(const PresetChoice& choice);
  void ClearRequested();
  // The requested preset while one is pending, else the loaded one.
  PresetChoice GetLatest() const;
  // The name, or kNoPresetText, with " *" when `current` differs from the
  // values recorded at the load.
  std::string Text(const presets::UserPresetValues& current) const;

 private:
  mutable std::mutex mMutex;
  PresetChoice mChoice;
  std::optional<PresetChoice> mRequested;
  presets::UserPresetValues mValues{};
};

}  // namespace quillmere
