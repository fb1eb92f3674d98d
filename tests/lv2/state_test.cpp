// State: the instance's chunk travels as one LV2 state property, exactly,
// through lilv's own saving and loading; a property of the wrong size, type
// or content is refused and changes nothing.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <map>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {
namespace {

// A state property store/retrieve pair over one property.
struct Property {
  LV2_URID key = 0, type = 0;
  std::vector<uint8_t> bytes;
  bool present = false;

  static LV2_State_Status Store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                uint32_t) {
    auto* self = static_cast<Property*>(h);
    self->key = key;
    self->type = type;
    self->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    self->present = true;
    return LV2_STATE_SUCCESS;
  }
  static const void* Retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
    auto* self = static_cast<Property*>(h);
    if (!self->present || key != self->key) return nullptr;
    *size = self->bytes.size();
    *type = self->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return self->bytes.data();
  }
};

std::vector<uint8_t> Chunk(const std::vector<double>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(double));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

Property Save(Instance& instance) {
  Property p;
  EXPECT_EQ(instance.StateInterface()->save(lilv_instance_get_handle(instance.Lilv()), Property::Store, &p, 0, nullptr),
            LV2_STATE_SUCCESS);
  return p;
}

LV2_State_Status Restore(Instance& instance, Property& p) {
  return instance.StateInterface()->restore(lilv_instance_get_handle(instance.Lilv()), Property::Retrieve, &p, 0,
                                            nullptr);
}

// Values no float port could carry exactly.
const std::vector<double> kExact = {-31.51, 4, 6.67, 85.44, 73.51, 0.1, 1, 38.07, 1, 62.63, 1, 1};

// The instance's state as a host saves it through lilv, as text.
std::string SaveThroughLilv(Instance& instance) {
  LilvState* saved = lilv_state_new_from_instance(
      instance.Plugin(), instance.Lilv(), Urids().map(), nullptr, nullptr, nullptr, nullptr,
      [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void* {
        auto* inst = static_cast<Instance*>(data);
        LilvNode* s = lilv_new_string(World(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(inst->Plugin(), s);
        lilv_node_free(s);
        if (!port) return nullptr;
        *size = sizeof(float);
        *type = Urids().Map(LV2_ATOM__Float);
        return &inst->Control(lilv_port_get_index(inst->Plugin(), port));
      },
      &instance, 0, nullptr);
  if (!saved) return {};
  char* text = lilv_state_to_string(World(), Urids().map(), Urids().unmap(), saved, "urn:vantor:test-state", nullptr);
  lilv_state_free(saved);
  const std::string result = text ? text : "";
  lilv_free(text);
  return result;
}

// Restores a lilv state as a host does: the ports, then the plug-in's state.
void RestoreThroughLilv(LilvState* state, Instance& instance) {
  lilv_state_restore(
      state, instance.Lilv(),
      [](const char* symbol, void* data, const void* value, uint32_t, uint32_t) {
        auto* inst = static_cast<Instance*>(data);
        LilvNode* s = lilv_new_string(World(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(inst->Plugin(), s);
        lilv_node_free(s);
        if (port) inst->Control(lilv_port_get_index(inst->Plugin(), port)) = *static_cast<const float*>(value);
      },
      &instance, 0, nullptr);
}

bool RestoreFromText(const std::string& text, Instance& instance) {
  LilvState* loaded = lilv_state_new_from_string(World(), Urids().map(), text.c_str());
  if (!loaded) return false;
  RestoreThroughLilv(loaded, instance);
  lilv_state_free(loaded);
  return true;
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, T value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// The values, then the A/B compare section: tag "CMPR", version 1, body size,
// the live slot (0 A, 1 B), the count and the other slot's values.
std::vector<uint8_t> ChunkWithCompare(const std::vector<double>& live, uint32_t activeSlot,
                                      const std::vector<double>& other) {
  std::vector<uint8_t> bytes = Chunk(live);
  Append(bytes, uint32_t{0x52504D43});
  Append(bytes, uint32_t{1});
  Append(bytes, static_cast<uint32_t>(8 + 8 * other.size()));
  Append(bytes, activeSlot);
  Append(bytes, static_cast<uint32_t>(other.size()));
  for (double v : other) Append(bytes, v);
  return bytes;
}

TEST(Lv2State, RoundTripThroughLilvIsExact) {
  auto a = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(a);
  a->Activate();
  a->Run(256);
  Property exact;
  exact.key = Urids().Map(kStateKeyUri);
  exact.type = Urids().Map(LV2_ATOM__Chunk);
  exact.bytes = Chunk(kExact);
  exact.present = true;
  ASSERT_EQ(Restore(*a, exact), LV2_STATE_SUCCESS);
  // The ports still hold what they held: a block run after the restore does
  // not undo it.
  a->Run(256);
  EXPECT_EQ(Save(*a).bytes, exact.bytes);
  // Nor does a host that then writes the restored values to the ports, as
  // floats: the instance keeps the exact values.
  for (uint32_t i = 0; i < kExact.size(); ++i) a->Control(i) = static_cast<float>(kExact[i]);
  a->Run(256);
  EXPECT_EQ(Save(*a).bytes, exact.bytes);

  // Saved and reopened the way a host does it through lilv, as text.
  const std::string text = SaveThroughLilv(*a);
  ASSERT_FALSE(text.empty());

  auto b = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(b);
  b->Activate();
  ASSERT_TRUE(RestoreFromText(text, *b));
  b->Run(256);
  EXPECT_EQ(Save(*b).bytes, exact.bytes);
  // The ports are live after all this: a new value reaches the instance.
  b->Control(0) = -12.0f;
  b->Run(256);
  std::vector<double> moved = kExact;
  moved[0] = -12.0;
  EXPECT_EQ(Save(*b).bytes, Chunk(moved));
}

TEST(Lv2State, BadPropertiesAreRefusedAndChangeNothing) {
  auto instance = Instance::Create(kMonoUri, 48000.0);
  ASSERT_TRUE(instance);
  instance->Control(0) = -20.0f;
  instance->Activate();
  instance->Run(64);
  const Property before = Save(*instance);
  ASSERT_EQ(before.bytes.size(), 96u);

  std::vector<double> nonFinite = kExact;
  nonFinite[3] = NAN;
  std::vector<uint8_t> longer = Chunk(kExact);
  longer.resize(104);
  std::vector<uint8_t> shorter = Chunk(kExact);
  shorter.resize(95);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* type;
    bool present;
  } cases[] = {
      {"too short", shorter, LV2_ATOM__Chunk, true},
      {"too long", longer, LV2_ATOM__Chunk, true},
      {"not a chunk", Chunk(kExact), LV2_ATOM__String, true},
      {"not finite", Chunk(nonFinite), LV2_ATOM__Chunk, true},
      {"empty", {}, LV2_ATOM__Chunk, true},
      {"missing", Chunk(kExact), LV2_ATOM__Chunk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Property p;
    p.key = Urids().Map(kStateKeyUri);
    p.type = Urids().Map(c.type);
    p.bytes = c.bytes;
    p.present = c.present;
    EXPECT_NE(Restore(*instance, p), LV2_STATE_SUCCESS);
    instance->Run(64);
    EXPECT_EQ(Save(*instance).bytes, before.bytes);
  }
}

// A host without urid:map has no URIDs to key a property with: saving and
// restoring say which feature is missing and touch neither the host's store
// nor the instance, whose ports keep working.
TEST(Lv2State, WithoutUridMapStateReportsTheMissingFeature) {
  FeatureSet features;
  features.withMap = false;
  auto instance = Instance::Create(kStereoUri, 48000.0, features);
  ASSERT_TRUE(instance);
  instance->Control(0) = -20.0f;
  instance->Activate();
  instance->Run(64);
  const LV2_Handle handle = lilv_instance_get_handle(instance->Lilv());
  Property saved;
  EXPECT_EQ(instance->StateInterface()->save(handle, Property::Store, &saved, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_FALSE(saved.present);
  Property offered;
  offered.key = Urids().Map(kStateKeyUri);
  offered.type = Urids().Map(LV2_ATOM__Chunk);
  offered.bytes = Chunk(kExact);
  offered.present = true;
  EXPECT_EQ(Restore(*instance, offered), LV2_STATE_ERR_NO_FEATURE);
}

// Both A/B compare settings travel in the one state property, through
// lilv's text and into a new instance; the ports, like a host's automation,
// and the bundle's presets edit the live setting and leave the other alone.
TEST(Lv2State, BothCompareSettingsTravelAndPresetsEditTheLiveOneOnly) {
  const std::vector<double> other = {-12.25, 1, -3.3, 1500.5, 12.75, 50.5, 0, 199, 0, 7.5, 0, 0};
  auto a = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(a);
  a->Activate();
  Property both;
  both.key = Urids().Map(kStateKeyUri);
  both.type = Urids().Map(LV2_ATOM__Chunk);
  both.bytes = ChunkWithCompare(kExact, 1, other);
  both.present = true;
  ASSERT_EQ(Restore(*a, both), LV2_STATE_SUCCESS);
  a->Run(256);
  EXPECT_EQ(Save(*a).bytes, both.bytes);

  const std::string text = SaveThroughLilv(*a);
  auto b = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(b);
  b->Activate();
  ASSERT_TRUE(RestoreFromText(text, *b));
  b->Run(256);
  EXPECT_EQ(Save(*b).bytes, both.bytes);

  b->Control(0) = -12.0f;
  b->Run(256);
  std::vector<double> moved = kExact;
  moved[0] = -12.0;
  EXPECT_EQ(Save(*b).bytes, ChunkWithCompare(moved, 1, other)) << "a port edits the live setting only";

  // A host loads the preset's own file before it reads the preset.
  LilvNode* presetUri = lilv_new_uri(World(), "https://quillmere.audio/plugins/vantor/presets#slot-1");
  lilv_world_load_resource(World(), presetUri);
  LilvState* preset = lilv_state_new_from_world(World(), Urids().map(), presetUri);
  lilv_node_free(presetUri);
  ASSERT_TRUE(preset);
  RestoreThroughLilv(preset, *b);
  lilv_state_free(preset);
  b->Run(256);
  const std::vector<double> factory = {-31.51, 4, 6.67, 85.44, 73.51, 0, 0, 10, 0, 62.63, 1, 1};
  EXPECT_EQ(Save(*b).bytes, ChunkWithCompare(factory, 1, other)) << "a preset is one setting, for the live slot";

  // A damaged compare section is dropped: the values load alone, into both.
  std::vector<uint8_t> damaged = ChunkWithCompare(kExact, 1, other);
  damaged.resize(damaged.size() - 1);
  Property cut = both;
  cut.bytes = damaged;
  EXPECT_EQ(Restore(*b, cut), LV2_STATE_SUCCESS);
  b->Run(256);
  EXPECT_EQ(Save(*b).bytes, Chunk(kExact));
}

}  // namespace
}  // namespace lv2Test
