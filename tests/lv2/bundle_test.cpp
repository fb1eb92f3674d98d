// The bundle as lilv, the reference host library, reads it: both plug-ins
// with their ports, units, switches and presets.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {
namespace {

// Owns one LilvNode URI made in the shared World() and frees it when the scope ends. The implicit
// conversion lets it be passed wherever lilv takes a const LilvNode*, so a temporary such as
// Node(c.property) lasts only for the call it appears in.
struct Node {
  LilvNode* node;
  explicit Node(const char* uri) : node(lilv_new_uri(World(), uri)) {}
  ~Node() { lilv_node_free(node); }
  operator const LilvNode*() const { return node; }
};

// Goes from index to port, then to the port's symbol node, and returns that node as a std::string.
// The lilv_port_get_symbol node is not freed here.
std::string PortSymbol(const LilvPlugin* p, uint32_t index) {
  return lilv_node_as_string(lilv_port_get_symbol(p, lilv_plugin_get_port_by_index(p, index)));
}

// Checks each plug-in's name, author, class and port count, then checks each index range that
// PortMap gives (controls, meters, audio). Every check runs for both the stereo and the mono
// plug-in.
TEST(Bundle, BothPluginsWithTheirPorts) {
  const struct {
    const char* uri;
    const char* name;
    PortMap ports;
    std::vector<std::string> audioSymbols;
  } cases[] = {
      {kStereoUri, "Vantor", kStereoPorts, {"in_l", "in_r", "out_l", "out_r", "sidechain_l", "sidechain_r"}},
      {kMonoUri, "Vantor Mono", kMonoPorts, {"in", "out", "sidechain"}},
  };
  // These nodes are made once and reused for both cases. They are compared against port classes,
  // port properties and designations.
  Node audio(LV2_CORE__AudioPort), control(LV2_CORE__ControlPort), input(LV2_CORE__InputPort),
      output(LV2_CORE__OutputPort), sideChain(LV2_CORE_PREFIX "isSideChain"), optional(LV2_CORE__connectionOptional),
      reportsLatency(LV2_CORE__reportsLatency), freeWheeling(LV2_CORE__freeWheeling), latency(LV2_CORE__latency),
      compressor(LV2_CORE__CompressorPlugin);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const LilvPlugin* p = FindPlugin(c.uri);
    ASSERT_TRUE(p);
    ASSERT_TRUE(lilv_plugin_verify(p));
    LilvNode* name = lilv_plugin_get_name(p);
    EXPECT_STREQ(lilv_node_as_string(name), c.name);
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(p);
    ASSERT_TRUE(author);
    EXPECT_STREQ(lilv_node_as_string(author), "Quillmere Audio");
    lilv_node_free(author);
    EXPECT_TRUE(lilv_node_equals(lilv_plugin_class_get_uri(lilv_plugin_get_class(p)), compressor));
    // This is an ASSERT because the loops below look ports up by index up to c.ports.count. A
    // wrong count would make those lookups miss.
    ASSERT_EQ(lilv_plugin_get_num_ports(p), c.ports.count);

    // Both plug-ins share the same twelve control inputs, in this order, at indices 0 to 11.
    const std::vector<std::string> params = {"threshold", "ratio", "compensation", "attack",    "release",     "parallel",
                                             "hires",     "detector_hpf", "sidechain", "impetus", "auto_makeup", "meter"};
    for (uint32_t i = 0; i < params.size(); ++i) {
      EXPECT_EQ(PortSymbol(p, i), params[i]);
      const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
      EXPECT_TRUE(lilv_port_is_a(p, port, control) && lilv_port_is_a(p, port, input));
    }
    // The latency output is found two ways, by lilv's latency-port helper and by its lv2:latency
    // designation. Both must land on kLatencyPort, which must also carry reportsLatency.
    EXPECT_EQ(lilv_plugin_get_latency_port_index(p), kLatencyPort);
    const LilvPort* latencyPort = lilv_plugin_get_port_by_designation(p, output, latency);
    ASSERT_TRUE(latencyPort);
    EXPECT_EQ(lilv_port_get_index(p, latencyPort), kLatencyPort);
    EXPECT_TRUE(lilv_port_has_property(p, latencyPort, reportsLatency));
    const LilvPort* freeWheel = lilv_plugin_get_port_by_designation(p, input, freeWheeling);
    ASSERT_TRUE(freeWheel);
    EXPECT_EQ(lilv_port_get_index(p, freeWheel), kFreeWheelPort);
    // Every port from kFirstMeterPort up to, but not including, firstIn must be a control output.
    for (uint32_t i = kFirstMeterPort; i < c.ports.firstIn; ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
      EXPECT_TRUE(lilv_port_is_a(p, port, control) && lilv_port_is_a(p, port, output)) << i;
    }
    for (uint32_t i = c.ports.firstIn; i < c.ports.count; ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
      // Audio symbols are indexed from firstIn. For mono, firstIn maps to "in", the next port to
      // "out" and the one after to "sidechain".
      EXPECT_EQ(PortSymbol(p, i), c.audioSymbols[i - c.ports.firstIn]);
      EXPECT_TRUE(lilv_port_is_a(p, port, audio));
      // Only ports in [firstOut, firstSidechain) are outputs. Ports from firstSidechain to the end
      // are inputs that are both side-chain and connectionOptional, and no other audio port may
      // carry either property.
      EXPECT_EQ(lilv_port_is_a(p, port, output), i >= c.ports.firstOut && i < c.ports.firstSidechain);
      const bool isSidechain = i >= c.ports.firstSidechain;
      EXPECT_EQ(lilv_port_has_property(p, port, sideChain), isSidechain);
      EXPECT_EQ(lilv_port_has_property(p, port, optional), isSidechain);
    }
  }
}

// Ranges, defaults and units in real units; Ratio and Meter list their
// display texts; the switches are toggles; HiRes is not for automation.
TEST(Bundle, ControlsFollowTheParameterTable) {
  const LilvPlugin* p = FindPlugin(kStereoUri);
  ASSERT_TRUE(p);
  const struct {
    uint32_t port;
    float min, max, def;
    // A null unit means the port must have no units:unit value at all, not just a different one.
    const char* unit;  // null: none
    const char* property;
  } cases[] = {
      {0, -60, 0, 0, LV2_UNITS__db, nullptr},
      {1, 0, 4, 0, nullptr, LV2_CORE__enumeration},
      {2, -20, 20, 0, LV2_UNITS__db, nullptr},
      {3, 5, 2000, 20, "https://quillmere.audio/plugins/vantor#microseconds", nullptr},
      {4, 1, 1000, 250, LV2_UNITS__ms, nullptr},
      {5, 0, 100, 0, LV2_UNITS__pc, nullptr},
      {6, 0, 1, 0, nullptr, LV2_PORT_PROPS__notAutomatic},
      {7, 10, 200, 10, LV2_UNITS__hz, nullptr},
      {8, 0, 1, 0, nullptr, LV2_CORE__toggled},
      {9, 0, 100, 0, LV2_UNITS__pc, nullptr},
      {10, 0, 1, 0, nullptr, LV2_CORE__toggled},
      {11, 0, 1, 0, nullptr, LV2_CORE__enumeration},
  };
  Node unitPredicate(LV2_UNITS__unit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    const LilvPort* port = lilv_plugin_get_port_by_index(p, c.port);
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    // lilv returns new nodes here, which are freed below. The exact float comparisons hold because
    // the table values are whole numbers.
    lilv_port_get_range(p, port, &def, &min, &max);
    EXPECT_EQ(lilv_node_as_float(min), c.min);
    EXPECT_EQ(lilv_node_as_float(max), c.max);
    EXPECT_EQ(lilv_node_as_float(def), c.def);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    LilvNodes* units = lilv_port_get_value(p, port, unitPredicate);
    if (c.unit) {
      // Exactly one unit is required, so a port that declares two units fails even if one of them
      // matches.
      ASSERT_EQ(lilv_nodes_size(units), 1u);
      EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(units)), c.unit);
    } else {
      EXPECT_EQ(lilv_nodes_size(units), 0u);
    }
    lilv_nodes_free(units);
    if (c.property) {
      EXPECT_TRUE(lilv_port_has_property(p, port, Node(c.property)));
    }
  }
  // The whole map is compared, so an extra, missing or relabelled scale point fails. Port 7 names
  // only its lowest value.
  const struct {
    uint32_t port;
    std::map<float, std::string> points;
  } scales[] = {
      {1, {{0, "4:1"}, {1, "8:1"}, {2, "12:1"}, {3, "20:1"}, {4, "All In"}}},
      {11, {{0, "Output"}, {1, "Gain Red."}}},
      {7, {{10, "Off"}}},  // Detector HPF: no filter at its lowest
  };
  for (const auto& s : scales) {
    LilvScalePoints* points = lilv_port_get_scale_points(p, lilv_plugin_get_port_by_index(p, s.port));
    std::map<float, std::string> found;
    LILV_FOREACH(scale_points, i, points) {
      const LilvScalePoint* point = lilv_scale_points_get(points, i);
      // Points are keyed by value, so two points with the same value would keep only the last
      // label.
      found[lilv_node_as_float(lilv_scale_point_get_value(point))] = lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    EXPECT_EQ(found, s.points);
  }
  // A continuous control that names one value is still continuous.
  EXPECT_FALSE(lilv_port_has_property(p, lilv_plugin_get_port_by_index(p, 7), Node(LV2_CORE__enumeration)));
}

// 95 presets per plug-in (the empty slot and the 94 factory presets), named
// as in the editor's menu and in its groups as banks; a preset applied
// through lilv sets the ports the factory table gives.
TEST(Bundle, FactoryPresetsWithNamesAndBanks) {
  Node presetClass(LV2_PRESETS__Preset), label("http://www.w3.org/2000/01/rdf-schema#label"),
      bank(LV2_PRESETS__bank);
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    const LilvPlugin* p = FindPlugin(uri);
    // Presets are the resources related to the plug-in that are typed pset:Preset. This finds 95
    // for each plug-in.
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    EXPECT_EQ(lilv_nodes_size(presets), 95u);
    std::set<std::string> names, banks;
    LILV_FOREACH(nodes, i, presets) {
      const LilvNode* preset = lilv_nodes_get(presets, i);
      // A preset's data may sit in its own file. Loading the resource first makes its label and
      // bank visible to the queries below.
      lilv_world_load_resource(World(), preset);
      LilvNodes* labels = lilv_world_find_nodes(World(), preset, label, nullptr);
      // Only presets with exactly one label are counted, and the set folds duplicate names
      // together. So 95 names means 95 distinct, single-labelled presets.
      if (lilv_nodes_size(labels) == 1) names.insert(lilv_node_as_string(lilv_nodes_get_first(labels)));
      lilv_nodes_free(labels);
      // The bank is its own resource, and its rdfs:label gives the name collected in banks.
      LilvNode* b = lilv_world_get(World(), preset, bank, nullptr);
      if (b) {
        LilvNode* bankLabel = lilv_world_get(World(), b, label, nullptr);
        if (bankLabel) banks.insert(lilv_node_as_string(bankLabel));
        lilv_node_free(bankLabel);
        lilv_node_free(b);
      }
    }
    lilv_nodes_free(presets);
    EXPECT_EQ(names.size(), 95u);
    for (const char* name : {"Sex, Drums, Rock'n'Roll", "\"Edgy\" NME, 5 stars", "HiRes Power Bass 1", "Voiceover"})
      EXPECT_TRUE(names.count(name)) << name;
    EXPECT_EQ(banks, (std::set<std::string>{"Drums", "Bass", "Guitar", "Vocal", "Bus", "Other", "HiRes"}));
  }

  // The first factory preset, as lilv applies it to a running instance.
  auto instance = Instance::Create(kStereoUri, 48000.0);
  ASSERT_TRUE(instance);
  LilvNode* presetUri = lilv_new_uri(World(), "https://quillmere.audio/plugins/vantor/presets#slot-1");
  // The URID map from Urids() lets lilv read the preset's port values.
  LilvState* state = lilv_state_new_from_world(World(), Urids().map(), presetUri);
  lilv_node_free(presetUri);
  ASSERT_TRUE(state);
  EXPECT_STREQ(lilv_state_get_label(state), "Sex, Drums, Rock'n'Roll");
  lilv_state_restore(
      state, instance->Lilv(),
      [](const char* symbol, void* data, const void* value, uint32_t, uint32_t) {
        auto* inst = static_cast<Instance*>(data);
        const LilvPlugin* p = inst->Plugin();
        LilvNode* s = lilv_new_string(World(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(p, s);
        lilv_node_free(s);
        if (port) inst->Control(lilv_port_get_index(p, port)) = *static_cast<const float*>(value);
      },
      instance.get(), 0, nullptr);
  lilv_state_free(state);
  // These are the expected port floats in index order. For example, port 1 (ratio) gets 4, which
  // is "All In" in the scale points checked above.
  const float expected[] = {-31.51f, 4, 6.67f, 85.44f, 73.51f, 0, 0, 10, 0, 62.63f, 1, 1};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(instance->Control(i), expected[i]) << i;
  // The instance holds the factory values exactly, as the CLAP edition's
  // preset gives them, not the ports' floats: the preset carries the state.
  instance->Activate();
  // One block is processed before saving, so the saved state is what the instance holds after
  // run() has seen the ports.
  instance->Run(64);
  std::vector<double> held(12);
  // Wraps the destination vector so it can travel as the opaque handle passed to the store
  // callback.
  struct Sink {
    std::vector<double>* values;
  } sink{&held};
  // Calls the plug-in's state save directly with a store callback. The callback copies a value
  // only if it is exactly twelve doubles long, ignores every other value, and reports success for
  // all of them.
  instance->StateInterface()->save(
      lilv_instance_get_handle(instance->Lilv()),
      [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        auto* values = static_cast<Sink*>(h)->values;
        if (size == values->size() * sizeof(double)) std::memcpy(values->data(), value, size);
        return LV2_STATE_SUCCESS;
      },
      &sink, 0, nullptr);
  // These are compared as doubles. 6.67 as a double differs from 6.67f widened to double, so this
  // check fails if the state holds the ports' float values instead of the preset's exact ones.
  const std::vector<double> exact = {-31.51, 4, 6.67, 85.44, 73.51, 0, 0, 10, 0, 62.63, 1, 1};
  EXPECT_EQ(held, exact);
}

}  // namespace
}  // namespace lv2Test
