// The loaded preset's record (see LoadedPreset.h).
#include "plugin/presets/LoadedPreset.h"

namespace quillmere {

void LoadedPreset::Set(const PresetChoice& choice, const presets::UserPresetValues& values) {
  std::lock_guard<std::mutex> lock(mMutex);
  mChoice = choice;
  // A choice that names neither a factory slot nor a file drops any name it carries, so Text shows
  // kNoPresetText.
  if (mChoice.factorySlot < 0 && mChoice.path.empty()) mChoice.name.clear();
  mValues = values;
  // The load has now happened, so a pending request no longer decides where the arrows step from.
  mRequested.reset();
}

void LoadedPreset::SetRequested(const PresetChoice& choice) {
  std::lock_guard<std::mutex> lock(mMutex);
  mRequested = choice;
}

void LoadedPreset::ClearRequested() {
  std::lock_guard<std::mutex> lock(mMutex);
  mRequested.reset();
}

PresetChoice LoadedPreset::GetLatest() const {
  std::lock_guard<std::mutex> lock(mMutex);
  // Lets LoadNeighbour step on from a load that is still queued on the main thread.
  return mRequested ? *mRequested : mChoice;
}

PresetChoice LoadedPreset::Get() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mChoice;
}

presets::UserPresetValues LoadedPreset::Values() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mValues;
}

std::string LoadedPreset::Text(const presets::UserPresetValues& current) const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::string text = mChoice.name.empty() ? kNoPresetText : mChoice.name;
  // Compares all twelve doubles exactly, element by element, so any change, however small, marks
  // the preset modified.
  if (current != mValues) text += " *";
  return text;
}

}  // namespace quillmere
