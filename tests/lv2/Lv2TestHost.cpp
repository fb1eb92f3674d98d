/*
 * Implements the lilv-based LV2 test host. A process-wide world and URID map are created on first
 * use. Instance finds a plug-in in that world, builds its option and feature arrays, instantiates
 * it, and connects every port to buffers it owns. The buffers are sized to the block length.
 * Create leaves the sidechain disconnected and the controls at their defaults; tests then fill the
 * buffers and call Activate and Run. Program produces the deterministic input signals both renders
 * feed in.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cmath>

namespace lv2Test {

UridMap::UridMap() {
  mMap.handle = this;
  // Captureless lambdas convert to the C function pointers LV2 expects, and handle carries this
  // back. The map therefore must not move once built; the static in Urids keeps it in place.
  mMap.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->Map(uri); };
  mUnmap.handle = this;
  mUnmap.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<UridMap*>(h)->Unmap(u); };
}

// Ids are 1-based positions in mUris, so the first new URI gets 1 and 0 is never issued. A known
// URI returns its existing id, and the lock serialises concurrent Map and Unmap calls.
LV2_URID UridMap::Map(const char* uri) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = mIds.find(uri);
  if (it != mIds.end()) return it->second;
  mUris.emplace_back(uri);
  const auto id = static_cast<LV2_URID>(mUris.size());
  mIds.emplace(uri, id);
  return id;
}

const char* UridMap::Unmap(LV2_URID urid) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Any id outside 1..size, including 0, unmaps to nullptr.
  return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1].c_str() : nullptr;
}

LilvWorld* World() {
  // Built once, by the first caller, through a static local, and never freed for the rest of the
  // process.
  static LilvWorld* world = [] {
    LilvWorld* w = lilv_world_new();
    // The system's specifications (plug-in classes, units) but no other
    // copy of Vantor a user may have installed.
    LilvNode* path = lilv_new_string(w, VANTOR_LV2_SCHEMA_DIR);
    // The LV2 path is limited to the schema directory before load_all; the built bundle is then
    // loaded on its own.
    lilv_world_set_option(w, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(w);
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, VANTOR_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  return world;
}

UridMap& Urids() {
  static UridMap map;
  return map;
}

const LilvPlugin* FindPlugin(const char* uri) {
  LilvNode* node = lilv_new_uri(World(), uri);
  // Null when the URI is not in the world; the plug-in object belongs to the world, and only the
  // temporary node is freed.
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(World()), node);
  lilv_node_free(node);
  return plugin;
}

std::unique_ptr<Instance> Instance::Create(const char* uri, double rate, const FeatureSet& features) {
  // The constructor is private, hence new rather than make_unique.
  std::unique_ptr<Instance> self(new Instance());
  self->mPlugin = FindPlugin(uri);
  if (!self->mPlugin) return nullptr;
  UridMap& urids = Urids();
  // Kept in a member because the option below points at it, so it must outlive the instance.
  self->mMaxBlock = static_cast<int32_t>(features.maxBlock);
  self->mOptions.push_back({LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                            urids.Map(LV2_ATOM__Int), &self->mMaxBlock});
  // The all-zero option ends the options array.
  self->mOptions.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
  if (features.withMap) {
    // These features point into the process-wide UridMap, so they stay valid for every instance.
    self->mFeatureStorage.push_back({LV2_URID__map, urids.map()});
    self->mFeatureStorage.push_back({LV2_URID__unmap, urids.unmap()});
  }
  // Points into mOptions, which must not grow after this.
  self->mFeatureStorage.push_back({LV2_OPTIONS__options, self->mOptions.data()});
  for (const LV2_Feature& f : features.extra) self->mFeatureStorage.push_back(f);
  // Pointers are taken only after every push_back, because growing mFeatureStorage would move the
  // elements. The list ends with a null entry.
  for (const LV2_Feature& f : self->mFeatureStorage) self->mFeatures.push_back(&f);
  self->mFeatures.push_back(nullptr);
  self->mInstance = lilv_plugin_instantiate(self->mPlugin, rate, self->mFeatures.data());
  // On failure the unique_ptr deletes self; the destructor frees nothing while mInstance is null.
  if (!self->mInstance) return nullptr;

  self->mPorts = std::string(uri) == kMonoUri ? kMonoPorts : kStereoPorts;
  const PortMap& p = self->mPorts;
  // Every port below firstIn is a float control, including the outputs: latency at 12 and the
  // meters from 14 (four in stereo, two in mono).
  self->mControls.assign(p.firstIn, 0.0f);
  const size_t frames = features.maxBlock;
  // Each buffer holds maxBlock frames, so Run must never be given more.
  self->mIn.assign(static_cast<size_t>(p.channels), std::vector<float>(frames, 0.0f));
  self->mOut.assign(static_cast<size_t>(p.channels), std::vector<float>(frames, 0.0f));
  self->mSidechain.assign(static_cast<size_t>(p.channels), std::vector<float>(frames, 0.0f));
  for (uint32_t port = 0; port < p.firstIn; ++port) lilv_instance_connect_port(self->mInstance, port, &self->mControls[port]);
  for (int c = 0; c < p.channels; ++c) {
    lilv_instance_connect_port(self->mInstance, p.firstIn + c, self->mIn[static_cast<size_t>(c)].data());
    lilv_instance_connect_port(self->mInstance, p.firstOut + c, self->mOut[static_cast<size_t>(c)].data());
  }
  // The sidechain starts connected to null; tests opt in with ConnectSidechain(true).
  self->ConnectSidechain(false);
  self->SetDefaults();
  return self;
}

Instance::~Instance() {
  if (mInstance) lilv_instance_free(mInstance);
}

void Instance::ConnectSidechain(bool connected) {
  for (int c = 0; c < mPorts.channels; ++c)
    lilv_instance_connect_port(mInstance, mPorts.firstSidechain + c,
                               connected ? mSidechain[static_cast<size_t>(c)].data() : nullptr);
}

void Instance::SetDefaults() {
  const uint32_t n = lilv_plugin_get_num_ports(mPlugin);
  std::vector<float> defaults(n, NAN);
  // lilv writes defaults only for ports that declare one; the rest stay NaN and become 0 below.
  lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
  for (uint32_t port = 0; port < mControls.size(); ++port)
    mControls[port] = std::isnan(defaults[port]) ? 0.0f : defaults[port];
}

const LV2_State_Interface* Instance::StateInterface() const {
  // May be null when the plug-in offers no state interface.
  return static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
}

std::vector<float> Program(size_t frames, uint32_t seed) {
  std::vector<float> x(frames);
  // Multiplying by seed + 1 keeps the state nonzero even for seed 0.
  uint32_t state = 0x9e3779b9u * (seed + 1);
  for (size_t i = 0; i < frames; ++i) {
    // Advances the 32-bit state by a multiply and an add, wrapping modulo 2^32.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits scale to [0, 1), then map to [-1, 1).
    const double noise = (static_cast<double>(state >> 8) / double(1u << 24)) * 2.0 - 1.0;
    // Bursts of 2000 frames, loud and quiet in turn, over a 110 Hz sine at 48 kHz.
    const double burst = ((i / 2000 + seed) % 3 == 0) ? 0.9 : 0.05;
    x[i] = static_cast<float>(burst * noise + 0.2 * std::sin(2.0 * M_PI * 110.0 * static_cast<double>(i) / 48000.0));
  }
  return x;
}

}  // namespace lv2Test
