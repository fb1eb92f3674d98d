// The preset half of the Vantor instance: the user preset files as a file
// location of preset discovery and preset load, the record of the loaded
// preset, and the operations the editor's preset bar and menu ask for.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "plugin/presets/UserPresetFolder.h"
#include "plugin/vantor.h"

using namespace quillmere;

namespace {

std::string UserFolderText() { return presets::UserPresetFolder().string(); }

bool ReadPresetChunk(const char* path, std::string& name, trellis::IByteChunk& chunk) {
  if (!path) return false;
  const auto preset = presets::ReadUserPresetFile(path);
  if (!preset) return false;
  name = preset->name;
  chunk.Clear();
  for (double v : preset->values) chunk.Put(v);
  return true;
}

const trellis::FilePresetFormat kUserPresetFormat{
    "Vantor preset", "One Vantor preset: a name and the twelve parameter values", "vantorpreset", "User Presets",
    &UserFolderText, &ReadPresetChunk};

}  // namespace

const trellis::FilePresetFormat* vantor::GetFilePresetFormat() const { return &kUserPresetFormat; }

presets::UserPresetValues vantor::CurrentValues() const {
  presets::UserPresetValues values{};
  for (int i = 0; i < kNumParams; ++i) values[static_cast<size_t>(i)] = GetParam(i)->Value();
  return values;
}

void vantor::OnPresetsModified() {
  const int slot = GetCurrentPresetIdx();
  mLoadedPreset.Set({GetPresetName(slot), slot, {}, true, FactoryPresetGroup(slot)}, CurrentValues());
}

void vantor::OnFilePresetLoaded(const char* path, const char* name) {
  mLoadedPreset.Set({name, -1, path, true, EPresetGroup::kOther}, CurrentValues());
}

void vantor::OnHostStateLoaded() {
  // A saved state names no preset. When the live values are exactly a
  // factory preset's, the bar names that preset again instead of showing the
  // last name with a modified mark; otherwise the record stays as it was.
  trellis::IByteChunk state;
  if (!SerializeParams(state)) return;
  const int slot = FindPresetWithState(state, 1);  // slot 0 is the "Empty" start state
  if (slot < 0 || slot >= FactoryPresetGroupTableSize()) return;
  mLoadedPreset.Set({GetPresetName(slot), slot, {}, true, FactoryPresetGroup(slot)}, CurrentValues());
}

void vantor::OnCompareSlotsChanged(trellis::ECompareEvent event) {
  // The preset bar names each setting's own preset: the record travels with
  // the values between the slots.
  const PresetRecord live{mLoadedPreset.Get(), mLoadedPreset.Values()};
  switch (event) {
    case trellis::kCompareSwitched: {
      const PresetRecord next = mStoredSlotPreset.value_or(live);
      mLoadedPreset.Set(next.choice, next.values);
      mStoredSlotPreset = live;
      break;
    }
    case trellis::kCompareCopiedToLive:
      if (mStoredSlotPreset) mLoadedPreset.Set(mStoredSlotPreset->choice, mStoredSlotPreset->values);
      break;
    case trellis::kCompareCopiedToStored:
      mStoredSlotPreset = live;
      break;
    case trellis::kCompareStateLoaded: {
      // A saved state names no preset; a stored setting it carries is shown
      // as no preset, with its own values to compare against.
      mStoredSlotPreset.reset();
      if (StoredCompareFollowsLive()) break;
      const std::vector<double> stored = CompareSlotValues(trellis::CompareSlots::Other(ActiveCompareSlot()));
      PresetRecord record;
      std::copy_n(stored.begin(), record.values.size(), record.values.begin());
      mStoredSlotPreset = record;
      break;
    }
  }
}

std::vector<PresetChoice> vantor::ListPresets() const {
  std::vector<PresetChoice> list;
  for (int group = 0; group < kNumPresetGroups; ++group) {
    for (int slot = 0; slot < NPresets(); ++slot) {
      if (!IsPresetInitialized(slot) || static_cast<int>(FactoryPresetGroup(slot)) != group) continue;
      list.push_back({GetPresetName(slot), slot, {}, true, FactoryPresetGroup(slot)});
    }
  }
  for (auto& entry : presets::ListUserPresets(presets::UserPresetFolder()))
    list.push_back({entry.name, -1, entry.path.string(), entry.readable, EPresetGroup::kOther});
  return list;
}

std::string vantor::LoadedPresetText() const { return mLoadedPreset.Text(CurrentValues()); }

PresetChoice vantor::LoadedPreset() const { return mLoadedPreset.Get(); }

void vantor::LoadPreset(const PresetChoice& choice) {
  if (!choice.readable || (choice.IsUser() && choice.path.empty())) return;
  // The editor asks on its display timer; a preset load is the host's main
  // thread's business, exactly as when the host loads one.
  mLoadedPreset.SetRequested(choice);
  runOnMainThread([this, choice] {
    const bool loaded =
        choice.IsUser()
            ? presetLoadFromLocation(CLAP_PRESET_DISCOVERY_LOCATION_FILE, choice.path.c_str(), nullptr)
            : presetLoadFromLocation(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                     std::to_string(choice.factorySlot).c_str());
    if (!loaded) mLoadedPreset.ClearRequested();
  });
}

void vantor::LoadNeighbour(int step) {
  std::vector<PresetChoice> list = ListPresets();
  std::erase_if(list, [](const PresetChoice& c) { return !c.readable; });
  if (list.empty()) return;
  const PresetChoice loaded = mLoadedPreset.GetLatest();
  const auto it = std::find_if(list.begin(), list.end(), [&](const PresetChoice& c) {
    return loaded.IsUser() ? !loaded.path.empty() && c.path == loaded.path : c.factorySlot == loaded.factorySlot;
  });
  const int n = static_cast<int>(list.size());
  int index = 0;
  if (it == list.end())
    index = step > 0 ? 0 : n - 1;
  else
    index = ((static_cast<int>(it - list.begin()) + step) % n + n) % n;
  LoadPreset(list[static_cast<size_t>(index)]);
}

bool vantor::SaveUserPreset(const std::string& name, std::string* error) {
  const presets::UserPresetValues values = CurrentValues();
  const auto path = presets::WriteUserPresetFile(presets::UserPresetFolder(), {name, values}, error);
  if (!path) return false;
  // The name as the file stores it (cleaned), so the bar shows what a reload shows.
  const auto saved = presets::ReadUserPresetFile(*path);
  mLoadedPreset.Set({saved ? saved->name : name, -1, path->string(), true, EPresetGroup::kOther}, values);
  return true;
}

bool vantor::RenameLoadedUserPreset(const std::string& name, std::string* error) {
  const PresetChoice loaded = mLoadedPreset.Get();
  if (!loaded.IsUser() || loaded.path.empty()) return false;
  const auto path = presets::RenameUserPresetFile(loaded.path, name, error);
  if (!path) return false;
  const auto saved = presets::ReadUserPresetFile(*path);
  if (!saved) return false;
  // The reference values stay those of the load: renaming changes no value.
  PresetChoice renamed = loaded;
  renamed.name = saved->name;
  renamed.path = path->string();
  mLoadedPreset.Set(renamed, saved->values);
  return true;
}

bool vantor::DeleteLoadedUserPreset() {
  const PresetChoice loaded = mLoadedPreset.Get();
  if (!loaded.IsUser() || loaded.path.empty() || !presets::DeleteUserPresetFile(loaded.path)) return false;
  mLoadedPreset.Set({}, CurrentValues());
  return true;
}

std::string vantor::UserPresetFolderPath() const {
  const std::filesystem::path folder = presets::UserPresetFolder();
  if (folder.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return ec ? std::string() : folder.string();
}
