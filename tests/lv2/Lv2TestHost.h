// A small LV2 host over lilv for the tests: the world with the built bundle
// loaded, a URID map, and an instance whose ports are connected to buffers
// the test owns. Everything goes through lilv and the plug-in's own C entry.
#pragma once

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lv2Test {

constexpr const char* kStereoUri = "https://quillmere.audio/plugins/vantor";
constexpr const char* kMonoUri = "https://quillmere.audio/plugins/vantor-mono";
constexpr const char* kStateKeyUri = "https://quillmere.audio/plugins/vantor#state";

// Port indices shared by both plug-ins, and those that differ.
enum : uint32_t { kLatencyPort = 12, kFreeWheelPort = 13, kFirstMeterPort = 14 };
struct PortMap {
  int channels;
  uint32_t firstIn, firstOut, firstSidechain, count;
};
constexpr PortMap kStereoPorts{2, 18, 20, 22, 24};
constexpr PortMap kMonoPorts{1, 16, 17, 18, 19};

class UridMap {
 public:
  UridMap();
  LV2_URID Map(const char* uri);
  const char* Unmap(LV2_URID urid);
  LV2_URID_Map* map() { return &mMap; }
  LV2_URID_Unmap* unmap() { return &mUnmap; }

 private:
  std::mutex mMutex;
  std::map<std::string, LV2_URID> mIds;
  std::vector<std::string> mUris;
  LV2_URID_Map mMap;
  LV2_URID_Unmap mUnmap;
};

// The process-wide lilv world with the system's specifications and the built bundle.
LilvWorld* World();
UridMap& Urids();
const LilvPlugin* FindPlugin(const char* uri);

// Features an instance gets: urid:map (unless left out), options with the
// block length, and anything extra.
struct FeatureSet {
  bool withMap = true;
  uint32_t maxBlock = 512;
  std::vector<LV2_Feature> extra;
};

class Instance {
 public:
  // Null when lilv or the plug-in refuses.
  static std::unique_ptr<Instance> Create(const char* uri, double rate, const FeatureSet& features = {});
  ~Instance();

  const PortMap& Ports() const { return mPorts; }
  float& Control(uint32_t port) { return mControls[port]; }
  // Main input and sidechain channels, filled by the test before Run.
  std::vector<float>& In(int c) { return mIn[static_cast<size_t>(c)]; }
  std::vector<float>& Sidechain(int c) { return mSidechain[static_cast<size_t>(c)]; }
  const std::vector<float>& Out(int c) const { return mOut[static_cast<size_t>(c)]; }
  void ConnectSidechain(bool connected);

  void Activate() { lilv_instance_activate(mInstance); }
  void Deactivate() { lilv_instance_deactivate(mInstance); }
  void Run(uint32_t frames) { lilv_instance_run(mInstance, frames); }
  LilvInstance* Lilv() { return mInstance; }
  const LilvPlugin* Plugin() const { return mPlugin; }
  const LV2_State_Interface* StateInterface() const;
  // Every port at its default, as a host starts.
  void SetDefaults();

 private:
  Instance() = default;
  const LilvPlugin* mPlugin = nullptr;
  LilvInstance* mInstance = nullptr;
  PortMap mPorts{};
  std::vector<float> mControls;
  std::vector<std::vector<float>> mIn, mOut, mSidechain;
  // Kept alive for the instance's life: the options array and the feature list.
  std::vector<LV2_Options_Option> mOptions;
  int32_t mMaxBlock = 0;
  std::vector<LV2_Feature> mFeatureStorage;
  std::vector<const LV2_Feature*> mFeatures;
};

// A deterministic program: noise bursts over a low sine, different per seed.
std::vector<float> Program(size_t frames, uint32_t seed);

}  // namespace lv2Test
