// Plug-in base: versions, the parameter state chunk and the preset slots.
#include "trellis/IPluginCore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace trellis {

// The state chunk is defined as little-endian doubles; raw copies give exactly
// that only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "state chunks assume a little-endian host");

namespace {

// Each parameter value takes 8 bytes in a chunk; UnserializeState uses this to find where the
// values end and a compare section would begin.
constexpr int kBytesPerValue = static_cast<int>(sizeof(double));
// Matched as a substring by RestorePreset when counting existing user presets to number a new one.
constexpr const char* kUserPresetName = "user preset";

void CopyPresetName(PresetSlot& slot, const char* name) {
  std::snprintf(slot.name, sizeof(slot.name), "%s", name ? name : "");
}

}  // namespace

// A negative nPresets gives no slots rather than a huge vector. Every slot starts uninitialised,
// so the instance constructor's preset builders fill them in order.
IPluginCore::IPluginCore(const Config& config)
    : gfx::IGfxEditorDelegate(config.nParams),
      mPluginName(config.pluginName ? config.pluginName : ""),
      mProductName(config.productName ? config.productName : ""),
      mMfrName(config.mfrName ? config.mfrName : ""),
      mBundleID(config.bundleID ? config.bundleID : ""),
      mAppGroupID(config.appGroupID ? config.appGroupID : ""),
      mUniqueID(config.uniqueID),
      mMfrID(config.mfrID),
      mPluginType(config.plugType),
      mDoesMidiIn(config.plugDoesMidiIn),
      mDoesMidiOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE),
      mDoesStateChunks(config.plugDoesChunks),
      mHasUI(config.plugHasUI),
      mHostResize(config.plugHostResize),
      mPluginVersion(config.vendorVersion),
      mPresets(static_cast<size_t>(std::max(config.nPresets, 0))) {
  SetEditorSize(config.plugWidth, config.plugHeight);
  SetSizeConstraints(config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight, config.plugMaxHeight);
}

IPluginCore::~IPluginCore() = default;

// ---- Versions ----

int IPluginCore::DecimalVersion(int packedVersion) {
  // Example: packed 0x00040102 gives major 4, minor 1, patch 2, so the result is 40102.
  const int major = (packedVersion >> 16) & 0xFFFF;
  const int minor = (packedVersion >> 8) & 0xFF;
  const int patch = packedVersion & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

std::string IPluginCore::VersionText(int packedVersion) {
  char text[32];
  // The same fields as DecimalVersion; 0x00040102 gives "v4.1.2".
  std::snprintf(text, sizeof(text), "v%d.%d.%d", (packedVersion >> 16) & 0xFFFF, (packedVersion >> 8) & 0xFF,
                packedVersion & 0xFF);
  return text;
}

int IPluginCore::GetPluginVersion(bool decimal) const {
  return decimal ? DecimalVersion(mPluginVersion) : mPluginVersion;
}

std::string IPluginCore::GetPluginVersionStr() const { return VersionText(mPluginVersion); }

int IPluginCore::GetHostVersion(bool decimal) const { return decimal ? DecimalVersion(mHostVersion) : mHostVersion; }

std::string IPluginCore::GetHostVersionStr() const { return VersionText(mHostVersion); }

const char* IPluginCore::GetAPIStr() const {
  switch (mAPI) {
    case kAPIVST2: return "VST2";
    case kAPIVST3: return "VST3";
    case kAPIAU: return "AU";
    case kAPIAUv3: return "AUv3";
    case kAPIAAX: return "AAX";
    case kAPIAPP: return "APP";
    case kAPIWAM: return "WAM";
    case kAPIWEB: return "WEB";
    case kAPICLAP: return "CLAP";
  }
  // Reached for any EAPI value the switch does not name.
  return "";
}

const char* IPluginCore::GetArchStr() const { return "x86-64"; }

void IPluginCore::SetHostIdentity(EHost host, int packedHostVersion) {
  mHost = host;
  mHostVersion = packedHostVersion;
}

// ---- State ----

bool IPluginCore::SerializeParams(IByteChunk& chunk) const {
  // With no parameters the chunk is left untouched and the call still succeeds.
  if (NParams() == 0) return true;
  for (int i = 0; i < NParams(); ++i) chunk.Put(GetParam(i)->Value());
  return chunk.Size() > 0;
}

int IPluginCore::UnserializeParams(const IByteChunk& chunk, int startPos) {
  // Validate the whole chunk before touching a parameter: a truncated or corrupt
  // state must not leave the plug-in half-way between two settings.
  std::vector<double> values(static_cast<size_t>(NParams()));
  // A negative start makes the loop below read nothing and leaves every parameter alone.
  int pos = startPos < 0 ? -1 : startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    pos = chunk.Get(values[static_cast<size_t>(i)], pos);
    // A NaN or infinite value counts as corrupt, just like a short chunk.
    if (pos >= 0 && !std::isfinite(values[static_cast<size_t>(i)])) pos = -1;
  }
  // Set passes each value through Constrain, so an out-of-range value is clamped, not refused.
  if (pos >= 0)
    for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(values[static_cast<size_t>(i)]);

  OnParamReset(kParamSourceRecall);
  return pos;
}

bool IPluginCore::SerializeState(IByteChunk& chunk) const {
  if (!SerializeParams(chunk)) return false;
  const std::vector<double> live = LiveValues();
  const std::vector<double> stored = StoredCompareValues();
  const ECompareSlot active = mCompare.Active();
  // Bitwise: the section is left out only when it would say nothing.
  const bool sameValues = std::memcmp(live.data(), stored.data(), live.size() * sizeof(double)) == 0;
  if (!sameValues || active != kCompareSlotA) CompareSlots::AppendSection(chunk, active, stored);
  return true;
}

int IPluginCore::UnserializeState(const IByteChunk& chunk, int startPos) {
  // Example: with 3 parameters and startPos 0 the values end at byte 24. A 24-byte chunk has no
  // section; anything longer must hold one.
  const int valuesEnd = startPos < 0 ? -1 : startPos + NParams() * kBytesPerValue;
  const bool hasSection = valuesEnd >= 0 && valuesEnd < chunk.Size();
  CompareSlots::Section section;
  const char* refusal = nullptr;
  using EReadResult = CompareSlots::EReadResult;
  EReadResult read = EReadResult::kNotASection;
  if (hasSection) {
    read = CompareSlots::ReadSection(chunk, valuesEnd, NParams(), section, refusal);
    // Bytes after the values that are no section make it no state of ours.
    if (read == EReadResult::kNotASection) return -1;
  }

  if (UnserializeParams(chunk, startPos) < 0) return -1;
  if (read == EReadResult::kRead) {
    for (int i = 0; i < NParams(); ++i) {
      double& value = section.stored[static_cast<size_t>(i)];
      // Stored values never pass through Set, so they are clamped here to keep the inactive slot
      // within each parameter's range.
      value = GetParam(i)->Constrain(value);
    }
    mCompare.SetStored(section.stored);
    mCompare.SetActive(section.active);
  } else {
    // Values alone are one setting, which both slots then hold.
    mCompare.FollowLive();
    mCompare.SetActive(kCompareSlotA);
    if (read == EReadResult::kDamaged) OnCompareSectionRefused(refusal);
  }
  OnCompareSlotsChanged(kCompareStateLoaded);
  // Success returns the chunk's size, because the state is defined to run to the chunk's end.
  return chunk.Size();
}

// ---- A/B compare ----

std::vector<double> IPluginCore::LiveValues() const {
  std::vector<double> values(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) values[static_cast<size_t>(i)] = GetParam(i)->Value();
  return values;
}

std::vector<double> IPluginCore::StoredCompareValues() const {
  // The size test makes an empty or mismatched store read as the live values, which is what "never
  // stored" means.
  return static_cast<int>(mCompare.Stored().size()) == NParams() ? mCompare.Stored() : LiveValues();
}

std::vector<double> IPluginCore::CompareSlotValues(ECompareSlot slot) const {
  return slot == mCompare.Active() ? LiveValues() : StoredCompareValues();
}

void IPluginCore::ApplyCompareValues(const std::vector<double>& values) {
  for (int i = 0; i < NParams(); ++i) {
    IParam* param = GetParam(i);
    // Constrained first, so the normalised value given to the editor path is in range.
    const double exact = param->Constrain(values[static_cast<size_t>(i)]);
    SetParamFromUI(i, param->ToNormalized(exact));
    // The host hears the normalised value; the setting itself comes back
    // exactly as it was stored, not rounded through the normalised range.
    if (param->Value() != exact) {
      param->Set(exact);
      // Reported with index -1 after the direct Set, so listeners still hear about the corrected
      // value.
      OnParamChange(i, kParamSourceUI, -1);
    }
  }
}

void IPluginCore::SwitchCompareSlot(ECompareSlot slot) {
  if (slot == mCompare.Active() || (slot != kCompareSlotA && slot != kCompareSlotB)) return;
  // Captured before SetStored overwrites the store; reversing these two lines would apply the live
  // values to themselves.
  const std::vector<double> target = StoredCompareValues();
  mCompare.SetStored(LiveValues());
  mCompare.SetActive(slot);
  ApplyCompareValues(target);
  OnCompareSlotsChanged(kCompareSwitched);
}

void IPluginCore::CopyCompareSlot(ECompareSlot from) {
  if (from != kCompareSlotA && from != kCompareSlotB) return;
  // Copying the live slot only snapshots it; no parameter moves.
  if (from == mCompare.Active()) {
    mCompare.SetStored(LiveValues());
    OnCompareSlotsChanged(kCompareCopiedToStored);
    return;
  }
  // Copying the stored slot onto the live one moves the parameters and leaves the store as it was.
  ApplyCompareValues(StoredCompareValues());
  OnCompareSlotsChanged(kCompareCopiedToLive);
}

// ---- Presets ----

PresetSlot* IPluginCore::FirstFreePresetSlot() {
  // A linear scan; nullptr once every slot is filled, and then the preset builders do nothing.
  for (PresetSlot& slot : mPresets)
    if (!slot.initialized) return &slot;
  return nullptr;
}

double IPluginCore::PresetValueFor(int paramIdx, double value) const {
  const IParam* param = GetParam(paramIdx);
  // An index with no parameter is treated as a plain double and keeps its value.
  const EParamValueType type = param ? param->Type() : kParamTypeDouble;
  const bool integerLike = type == kParamTypeBool || type == kParamTypeInt || type == kParamTypeEnum;
  // std::trunc rounds toward zero: 2.7 becomes 2 and -1.5 becomes -1.
  return integerLike ? std::trunc(value) : value;
}

void IPluginCore::MakeDefaultPreset(const char* name, int count) {
  for (int i = 0; i < count; ++i) {
    PresetSlot* slot = FirstFreePresetSlot();
    // Stops early when the slots run out, so fewer than `count` presets may be made.
    if (!slot) return;
    slot->initialized = true;
    CopyPresetName(*slot, name ? name : "Empty");
    SerializeParams(slot->chunk);
  }
}

void IPluginCore::MakePresetFromNamedParamValues(const char* name, std::span<const NamedParamValue> named) {
  PresetSlot* slot = FirstFreePresetSlot();
  if (!slot) return;
  slot->initialized = true;
  CopyPresetName(*slot, name);

  // Each entry starts as the marker. A later pair with the same index overwrites an earlier one;
  // indices out of range are skipped.
  std::vector<double> values(static_cast<size_t>(NParams()), kUnsetPresetValue);
  for (const NamedParamValue& entry : named)
    if (entry.paramIdx >= 0 && entry.paramIdx < NParams())
      values[static_cast<size_t>(entry.paramIdx)] = PresetValueFor(entry.paramIdx, entry.value);

  for (int i = 0; i < NParams(); ++i) {
    double& value = values[static_cast<size_t>(i)];
    // A named value that is exactly kUnsetPresetValue is also replaced by the current value.
    if (value == kUnsetPresetValue) value = GetParam(i)->Value();
    slot->chunk.Put(value);
  }
}

void IPluginCore::MakePresetFromValues(const char* name, std::span<const double> values) {
  PresetSlot* slot = FirstFreePresetSlot();
  if (!slot) return;
  slot->initialized = true;
  CopyPresetName(*slot, name);
  for (int i = 0; i < NParams(); ++i) {
    // Parameters without a given value keep their current one.
    const double value =
        static_cast<size_t>(i) < values.size() ? PresetValueFor(i, values[static_cast<size_t>(i)]) : GetParam(i)->Value();
    slot->chunk.Put(value);
  }
}

// A count equal to the slot count fills every slot that is still free.
void IPluginCore::EnsureDefaultPreset() { MakeDefaultPreset("Empty", NPresets()); }

void IPluginCore::PruneUninitializedPresets() {
  // Later slots move down, so indices past a removed slot change.
  std::erase_if(mPresets, [](const PresetSlot& slot) { return !slot.initialized; });
}

bool IPluginCore::RestorePreset(int index) {
  if (index < 0 || index >= NPresets()) return false;
  PresetSlot& slot = mPresets[static_cast<size_t>(index)];

  if (slot.initialized) {
    const int pos = UnserializeParams(slot.chunk, 0);
    // A return of 0 from a non-empty chunk happens only with no parameters, where the chunk cannot
    // be a preset of this plug-in.
    if (pos < 0 || (pos == 0 && slot.chunk.Size() > 0)) return false;
  } else {
    // An empty slot becomes a numbered user preset holding the current state.
    slot.initialized = true;
    int userPresets = 0;
    // The slot being filled is not counted, because it still carries its initial name. With two
    // user presets already present, the new one is "user preset 3".
    for (const PresetSlot& other : mPresets)
      if (std::strstr(other.name, kUserPresetName)) ++userPresets;
    std::snprintf(slot.name, sizeof(slot.name), "%s %d", kUserPresetName, userPresets + 1);
    if (!SerializeParams(slot.chunk)) return false;
  }

  // Set only after a successful load or fill, so a failed restore keeps the previous current
  // index.
  mCurrentPresetIdx = index;
  OnPresetsModified();
  OnRestoreState();
  return true;
}

bool IPluginCore::RestorePreset(const char* name) {
  // Null and "" are refused before scanning, so an empty name never matches a slot.
  if (!name || name[0] == '\0') return false;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strcmp(mPresets[static_cast<size_t>(i)].name, name) == 0) return RestorePreset(i);
  return false;
}

const char* IPluginCore::GetPresetName(int index) const {
  return index >= 0 && index < NPresets() ? mPresets[static_cast<size_t>(index)].name : "";
}

bool IPluginCore::IsPresetInitialized(int index) const {
  return index >= 0 && index < NPresets() && mPresets[static_cast<size_t>(index)].initialized;
}

bool IPluginCore::GetPresetValues(int index, std::vector<double>& values) const {
  if (!IsPresetInitialized(index)) return false;
  const IByteChunk& chunk = mPresets[static_cast<size_t>(index)].chunk;
  // Pre-sized to NParams; once a read fails, the remaining entries stay 0.0 and the call returns
  // false.
  values.assign(static_cast<size_t>(NParams()), 0.0);
  int pos = 0;
  for (double& value : values)
    if (pos >= 0) pos = chunk.Get(value, pos);
  return pos >= 0;
}

int IPluginCore::FindPresetWithState(const IByteChunk& state, int first) const {
  // A negative `first` starts from slot 0.
  for (int index = std::max(0, first); index < NPresets(); ++index) {
    const PresetSlot& slot = mPresets[static_cast<size_t>(index)];
    if (slot.initialized && slot.chunk.IsEqual(state)) return index;
  }
  return -1;
}

void IPluginCore::ModifyCurrentPreset(const char* name) {
  if (mCurrentPresetIdx < 0 || mCurrentPresetIdx >= NPresets()) return;
  PresetSlot& slot = mPresets[static_cast<size_t>(mCurrentPresetIdx)];
  // Cleared first so the chunk holds just the current setting.
  slot.chunk.Clear();
  SerializeParams(slot.chunk);
  // A null or empty name leaves the existing name in place.
  if (name && name[0] != '\0') CopyPresetName(slot, name);
}

}  // namespace trellis
