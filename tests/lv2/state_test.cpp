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
  LilvState* saved = lilv_state_new_from_instance(
      a->Plugin(), a->Lilv(), Urids().map(), nullptr, nullptr, nullptr, nullptr,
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
      a.get(), 0, nullptr);
  ASSERT_TRUE(saved);
  char* text = lilv_state_to_string(World(), Urids().map(), Urids().unmap(), saved, "urn:vantor:test-state", nullptr);
  lilv_state_free(saved);
  ASSERT_TRUE(text);
  LilvState* loaded = lilv_state_new_from_string(World(), Urids().map(), text);
  lilv_free(text);
  ASSERT_TRUE(loaded);

  auto b = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(b);
  b->Activate();
  lilv_state_restore(
      loaded, b->Lilv(),
      [](const char* symbol, void* data, const void* value, uint32_t, uint32_t) {
        auto* inst = static_cast<Instance*>(data);
        LilvNode* s = lilv_new_string(World(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(inst->Plugin(), s);
        lilv_node_free(s);
        if (port) inst->Control(lilv_port_get_index(inst->Plugin(), port)) = *static_cast<const float*>(value);
      },
      b.get(), 0, nullptr);
  lilv_state_free(loaded);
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

}  // namespace
}  // namespace lv2Test
