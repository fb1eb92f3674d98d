// The plug-in base: identity and versions from the configuration, the state chunk
// (every parameter value as a little-endian double, in index order, no header,
// then the A/B compare section when there is a second setting to keep), the two
// compare slots and a fixed list of preset slots that the instance constructor
// fills.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/controls/IGfxEditorDelegate.h"
#include "trellis/CompareSlots.h"
#include "trellis/Config.h"
#include "trellis/EHost.h"
#include "trellis/IByteChunk.h"

namespace trellis {

// One preset: a name and a chunk in the state-chunk format.
struct PresetSlot {
  static constexpr int kNameSize = 256;  // at most 255 characters and the terminator
  bool initialized = false;
  char name[kNameSize] = "empty";
  IByteChunk chunk;
};

class IPluginCore : public gfx::IGfxEditorDelegate {
 public:
  // Marks a parameter that a named-parameter preset leaves at its current value.
  static constexpr double kUnsetPresetValue = 9.999e-8;

  explicit IPluginCore(const Config& config);
  ~IPluginCore() override;

  // ---- Identity and versions ----
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  const char* GetAppGroupID() const { return mAppGroupID.c_str(); }
  uint32_t GetUniqueID() const { return mUniqueID; }
  uint32_t GetMfrID() const { return mMfrID; }
  int GetPluginType() const { return mPluginType; }
  bool DoesMIDIIn() const { return mDoesMidiIn; }
  bool DoesMIDIOut() const { return mDoesMidiOut; }
  bool DoesMPE() const { return mDoesMPE; }
  bool DoesStateChunks() const { return mDoesStateChunks; }
  bool HasUI() const { return mHasUI; }
  bool GetHostResizeEnabled() const { return mHostResize; }

  // Packed (major << 16 | minor << 8 | patch) or decimal (major * 10000 + minor * 100 + patch).
  int GetPluginVersion(bool decimal) const;
  // "v4.1.2"
  std::string GetPluginVersionStr() const;
  int GetHostVersion(bool decimal) const;
  std::string GetHostVersionStr() const;
  EHost GetHost() const { return mHost; }
  EAPI GetAPI() const { return mAPI; }
  // The API's name ("CLAP"), or "" for an unknown value.
  const char* GetAPIStr() const;
  const char* GetArchStr() const;

  static int DecimalVersion(int packedVersion);
  static std::string VersionText(int packedVersion);

  // ---- State (main thread) ----
  // One setting: every parameter value, 8 bytes each, in index order. What a
  // preset holds. True when the chunk is non-empty afterwards, or when there
  // are no parameters.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads one value per parameter from startPos. Applies them only when all are
  // present and finite, so a short or corrupt chunk changes nothing. Always ends
  // with OnParamReset(kParamSourceRecall). Returns the position after the last
  // value, or -1. Loads the live compare slot only, as a preset does.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // The whole saved state: the values, then the compare section (see
  // CompareSlots.h) when the inactive slot differs from the live one or B is
  // live, so an instance whose slots were never told apart saves the values
  // alone, as every version before A/B did.
  virtual bool SerializeState(IByteChunk& chunk) const;
  // Reads a saved state that runs from startPos to the chunk's end. Values
  // alone are one setting held in both slots, A live. A compare section that
  // is damaged is dropped as if absent (the values still load, and
  // OnCompareSectionRefused says why). Returns the chunk's size, or -1 when
  // the values were refused or what follows them is no compare section;
  // then nothing changed.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);

  // ---- A/B compare (main thread, unless said) ----
  // Any thread.
  ECompareSlot ActiveCompareSlot() const noexcept { return mCompare.Active(); }
  // What a slot holds: the live values for the active one.
  std::vector<double> CompareSlotValues(ECompareSlot slot) const;
  // Makes `slot` the live setting: the live values become the other slot's
  // copy, and every parameter moves to the values stored for `slot`, each in
  // a gesture of its own as the editor's edits reach the host. Nothing
  // happens when `slot` is live already.
  void SwitchCompareSlot(ECompareSlot slot);
  // Copies slot `from` over the other one. Into the live slot that moves
  // the parameters as a switch does; into the stored one it only stores.
  void CopyCompareSlot(ECompareSlot from);
  // True while the stored slot is the live setting itself (nothing stored one).
  bool StoredCompareFollowsLive() const noexcept { return mCompare.FollowsLive(); }
  // After a switch or a copy, once the parameters hold the new setting, and
  // after a state load set the slots.
  virtual void OnCompareSlotsChanged(ECompareEvent /*event*/) {}
  // A state's compare section was refused; `reason` says what was wrong.
  virtual void OnCompareSectionRefused(const char* /*reason*/) {}

  // ---- Presets (main thread) ----
  // Fills the first `count` free slots with the current state, named `name` or "Empty".
  void MakeDefaultPreset(const char* name = nullptr, int count = 1);

  // Fills the first free slot from `count` (parameter index, value) pairs; the
  // other parameters keep their current values. Values are stored unconstrained;
  // bool, int and enum parameters take the integer part.
  template <typename... IndexValuePairs>
  void MakePresetFromNamedParams(const char* name, int count, IndexValuePairs... pairs) {
    static_assert(sizeof...(pairs) % 2 == 0, "arguments come as (index, value) pairs");
    static_assert(((std::is_arithmetic_v<IndexValuePairs> || std::is_enum_v<IndexValuePairs>) && ...),
                  "indices and values must be numbers");
    const std::array<double, sizeof...(pairs)> flat{static_cast<double>(pairs)...};
    std::vector<NamedParamValue> named;
    for (size_t i = 0; i + 1 < flat.size() && static_cast<int>(named.size()) < count; i += 2)
      named.push_back({static_cast<int>(flat[i]), flat[i + 1]});
    MakePresetFromNamedParamValues(name, named);
  }

  // Fills the first free slot from one value per parameter, in index order.
  template <typename... Values>
  void MakePreset(const char* name, Values... values) {
    static_assert(((std::is_arithmetic_v<Values> || std::is_enum_v<Values>) && ...), "values must be numbers");
    const std::array<double, sizeof...(values)> flat{static_cast<double>(values)...};
    MakePresetFromValues(name, flat);
  }

  // Every still free slot gets the current state under the name "Empty".
  void EnsureDefaultPreset();
  void PruneUninitializedPresets();
  // Loads an initialised slot, or turns a free one into a "user preset N" holding
  // the current state. False for an index out of range or a chunk that fails to load.
  bool RestorePreset(int index);
  // Restores the first slot whose name matches exactly (case-sensitive).
  bool RestorePreset(const char* name);
  // The slot's name, or "" for an index out of range.
  const char* GetPresetName(int index) const;
  bool IsPresetInitialized(int index) const;
  // The values preset `index` holds, in parameter order (plain values);
  // false for a slot that holds no complete preset.
  bool GetPresetValues(int index, std::vector<double>& values) const;
  // The first initialised slot from `first` on whose chunk is byte for byte
  // `state`, or -1: which preset a state came from, when it came from one.
  int FindPresetWithState(const IByteChunk& state, int first = 0) const;
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // Stores the current state in the current slot and renames it when `name` is non-empty.
  void ModifyCurrentPreset(const char* name = nullptr);

  // ---- Notifications (main thread) ----
  // After a preset was restored.
  virtual void OnPresetsModified() {}
  virtual void InformHostOfPresetChange() {}
  virtual void InformHostOfParameterDetailsChange() {}

 protected:
  // The API layer records who runs the plug-in once the host is known.
  void SetHostIdentity(EHost host, int packedHostVersion);
  void SetAPI(EAPI api) { mAPI = api; }

 private:
  struct NamedParamValue {
    int paramIdx;
    double value;
  };

  void MakePresetFromNamedParamValues(const char* name, std::span<const NamedParamValue> named);
  void MakePresetFromValues(const char* name, std::span<const double> values);
  // The value a preset builder stores: the integer part for integer-like parameters.
  double PresetValueFor(int paramIdx, double value) const;
  PresetSlot* FirstFreePresetSlot();
  std::vector<double> LiveValues() const;
  // The inactive compare slot: the live values until anything stored one.
  std::vector<double> StoredCompareValues() const;
  // Moves every parameter to `values` through the editor's path to the host.
  void ApplyCompareValues(const std::vector<double>& values);

  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  std::string mAppGroupID;
  uint32_t mUniqueID = 0;
  uint32_t mMfrID = 0;
  int mPluginType = 0;
  bool mDoesMidiIn = false;
  bool mDoesMidiOut = false;
  bool mDoesMPE = false;
  bool mDoesStateChunks = false;
  bool mHasUI = false;
  bool mHostResize = false;

  int mCurrentPresetIdx = 0;
  int mPluginVersion = 0;
  int mHostVersion = 0;
  EHost mHost = kHostUninit;
  EAPI mAPI = kAPICLAP;
  std::vector<PresetSlot> mPresets;
  CompareSlots mCompare;
};

}  // namespace trellis
