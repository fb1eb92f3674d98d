// A/B compare through the module as a host drives it: the whole-plugin menu's
// entries, the gestures a switch sends, presets and host changes editing the
// live slot only, and both slots in the saved state (clap.state and
// clap.state-context), with states made before A/B and damaged sections.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/Streams.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

const std::vector<double> kDefaults = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};
// Values no normalised round trip gives back bit for bit.
const std::vector<double> kOther = {-31.51, 4, 6.67, 85.44, 73.51, 0.1, 0, 38.07, 1, 62.63, 1, 0};

constexpr clap_id kSwitchToA = 10, kSwitchToB = 11, kCopyAToB = 12, kCopyBToA = 13;

// The real ranges of the continuous parameters (the host sees them normalised).
struct Range {
  double min, max;
};
const Range kRanges[kNumParams] = {{-60, 0}, {0, 0}, {-20, 20}, {5, 2000}, {1, 1000}, {0, 100},
                                   {0, 0},   {10, 200}, {0, 0}, {0, 100},  {0, 0},    {0, 0}};
bool IsSwitch(clap_id id) { return kRanges[id].max == kRanges[id].min; }

// A host's menu builder: records the items, with or without submenus.
struct MenuBuilder {
  bool submenus = true;
  std::vector<std::string> items;  // labels; submenus as "[label" ... "]"
  std::vector<std::pair<std::string, clap_id>> entries;
  clap_context_menu_builder builder{this, Add, Supports};

  static bool Add(const clap_context_menu_builder* b, clap_context_menu_item_kind_t kind, const void* data) {
    auto* self = static_cast<MenuBuilder*>(b->ctx);
    switch (kind) {
      case CLAP_CONTEXT_MENU_ITEM_ENTRY: {
        const auto* entry = static_cast<const clap_context_menu_entry*>(data);
        self->items.emplace_back(entry->label);
        self->entries.emplace_back(entry->label, entry->action_id);
        return true;
      }
      case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU:
        if (!self->submenus) return false;
        self->items.push_back(std::string("[") + static_cast<const clap_context_menu_submenu*>(data)->label);
        return true;
      case CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
        if (!self->submenus) return false;
        self->items.emplace_back("]");
        return true;
      default:
        return false;
    }
  }
  static bool Supports(const clap_context_menu_builder* b, clap_context_menu_item_kind_t kind) {
    return kind == CLAP_CONTEXT_MENU_ITEM_ENTRY || static_cast<const MenuBuilder*>(b->ctx)->submenus;
  }
  clap_id Action(const std::string& label) const {
    for (const auto& [l, id] : entries)
      if (l == label) return id;
    return CLAP_INVALID_ID;
  }
};

std::vector<double> ValuesOf(const std::vector<uint8_t>& bytes) {
  std::vector<double> values(kNumParams);
  if (bytes.size() >= values.size() * 8) std::memcpy(values.data(), bytes.data(), values.size() * 8);
  return values;
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, T value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// The section after the values: tag, version, body size, active slot, count, values.
std::vector<uint8_t> Section(uint32_t active, const std::vector<double>& stored, uint32_t version = 1) {
  std::vector<uint8_t> bytes;
  Append(bytes, uint32_t{0x52504D43});
  Append(bytes, version);
  Append(bytes, static_cast<uint32_t>(8 + 8 * stored.size()));
  Append(bytes, active);
  Append(bytes, static_cast<uint32_t>(stored.size()));
  for (double v : stored) Append(bytes, v);
  return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Compare : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    CreateInstance();
    menu = plugin->extension<clap_plugin_context_menu>(CLAP_EXT_CONTEXT_MENU);
    ASSERT_NE(menu, nullptr);
  }

  std::vector<std::string> GlobalMenu(bool submenus = true) {
    MenuBuilder b;
    b.submenus = submenus;
    EXPECT_TRUE(menu->populate(plugin->clap(), &global, &b.builder));
    return b.items;
  }
  bool Perform(clap_id action) { return menu->perform(plugin->clap(), &global, action); }
  // The live values, exactly: the saved state's first values.
  std::vector<double> Live() { return ValuesOf(plugin->saveState().value_or(std::vector<uint8_t>{})); }
  // Sets every parameter as a host's automation does: switches in their
  // steps, the others normalised.
  static void HostEvents(clapHost::InputEvents& in, const std::vector<double>& values) {
    for (clap_id i = 0; i < kNumParams; ++i)
      in.paramValue(0, i, IsSwitch(i) ? values[i] : (values[i] - kRanges[i].min) / (kRanges[i].max - kRanges[i].min));
  }
  void HostSets(const std::vector<double>& values) {
    clapHost::InputEvents in;
    HostEvents(in, values);
    plugin->paramsFlush(&in, nullptr);
  }
  // Loads exact values into the live slot, as a host's preset does.
  void LoadPreset(const std::vector<uint8_t>& bytes) {
    const auto* context = plugin->extension<clap_plugin_state_context>(CLAP_EXT_STATE_CONTEXT);
    ASSERT_NE(context, nullptr);
    clapHost::InputStream in(bytes);
    ASSERT_TRUE(context->load(plugin->clap(), in.clap(), CLAP_STATE_CONTEXT_FOR_PRESET));
  }
  // The gestures and values the instance sent the host since the last call.
  std::vector<std::string> SentToHost() {
    clapHost::OutputEvents out;
    plugin->paramsFlush(nullptr, &out);
    return Describe(out);
  }
  static std::vector<std::string> Describe(const clapHost::OutputEvents& out) {
    std::vector<std::string> events;
    for (size_t i = 0; i < out.size(); ++i) {
      const clap_event_header* h = out.at(i);
      if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
        events.push_back("begin " + std::to_string(reinterpret_cast<const clap_event_param_gesture*>(h)->param_id));
      else if (h->type == CLAP_EVENT_PARAM_GESTURE_END)
        events.push_back("end " + std::to_string(reinterpret_cast<const clap_event_param_gesture*>(h)->param_id));
      else if (h->type == CLAP_EVENT_PARAM_VALUE)
        events.push_back("value " + std::to_string(reinterpret_cast<const clap_event_param_value*>(h)->param_id));
    }
    return events;
  }
  static std::vector<std::string> GesturePerParameter() {
    std::vector<std::string> expected;
    for (clap_id i = 0; i < kNumParams; ++i)
      for (const char* kind : {"begin ", "value ", "end "}) expected.push_back(kind + std::to_string(i));
    return expected;
  }

  const clap_plugin_context_menu* menu = nullptr;
  const clap_context_menu_target global{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
};

// Where the switch stands in the whole-plugin menu with submenus: after
// "Reset all to default", the graph's entry and the submenu's start.
constexpr size_t kSwitchEntry = 3;

TEST_F(Compare, MenuOffersTheSlotNotLiveAndBothCopies) {
  const std::string about = "About Vantor\xe2\x80\xa6";
  EXPECT_EQ(GlobalMenu(), (std::vector<std::string>{"Reset all to default", "Show Graph", "[Compare A/B",
                                                    "Switch to B", "Copy A to B", "Copy B to A", "]", about}));
  EXPECT_EQ(GlobalMenu(false), (std::vector<std::string>{"Reset all to default", "Show Graph", "Switch to B",
                                                         "Copy A to B", "Copy B to A", about}))
      << "a host without submenus gets the entries in line";
  MenuBuilder b;
  ASSERT_TRUE(menu->populate(plugin->clap(), &global, &b.builder));
  EXPECT_EQ(b.Action("Switch to B"), kSwitchToB);
  EXPECT_EQ(b.Action("Copy A to B"), kCopyAToB);
  EXPECT_EQ(b.Action("Copy B to A"), kCopyBToA);

  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(GlobalMenu()[kSwitchEntry], "Switch to A");
  EXPECT_TRUE(Perform(kSwitchToB)) << "a stale menu's switch to the live slot does nothing, and says it is done";
  EXPECT_FALSE(Perform(14));
}

// While the host processes, a switch reaches it in the next block: one gesture
// per parameter, in order, with the values the other slot holds, exactly.
TEST_F(Compare, SwitchMovesEveryParameterInAGestureOfItsOwn) {
  Activate();
  clapHost::AudioBuffers buffers({2}, {2}, 256, clapHost::SampleSize::Float32);
  clapHost::InputEvents in;
  HostEvents(in, kOther);
  plugin->process(buffers, &in);
  const std::vector<double> a = Live();  // the host's automation edits slot A

  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), a) << "B starts as a copy of A";
  clapHost::OutputEvents out;
  plugin->process(buffers, nullptr, &out);
  EXPECT_EQ(Describe(out), GesturePerParameter());

  in.clear();
  HostEvents(in, kDefaults);
  plugin->process(buffers, &in);
  const std::vector<double> b = Live();
  ASSERT_NE(b, a);

  ASSERT_TRUE(Perform(kSwitchToA));
  EXPECT_EQ(Live(), a) << "A comes back bit for bit";
  out.clear();
  plugin->process(buffers, nullptr, &out);
  EXPECT_EQ(Describe(out), GesturePerParameter());
  const auto* threshold = out.as<clap_event_param_value>(1, CLAP_EVENT_PARAM_VALUE);
  const auto* ratio = out.as<clap_event_param_value>(4, CLAP_EVENT_PARAM_VALUE);
  ASSERT_TRUE(threshold && ratio);
  EXPECT_DOUBLE_EQ(threshold->value, (a[kThreshold] + 60.0) / 60.0) << "a continuous parameter normalised";
  EXPECT_EQ(ratio->value, 4.0) << "a switch in its own steps";

  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), b);
}

// HiRes moves with the setting like any control, and the host hears of the
// latency it brings as after any HiRes change: one restart per change.
TEST_F(Compare, HiResFollowsASwitchWithItsLatencyRestart) {
  Activate(48000.0, 240);
  clapHost::AudioBuffers buffers({2}, {2}, 240, clapHost::SampleSize::Float64);
  buffers.fillInputs(0.25);
  const auto latency = [&] {
    const auto* ext = plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    return ext->get(plugin->clap());
  };
  // The idle timer (every 100 ms without an editor) hands the change to the
  // main thread, which a host's main loop then runs.
  const auto settle = [&] {
    for (int b = 0; b < 10; ++b) plugin->process(buffers);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    for (int i = 0; i < 30; ++i) {
      plugin->pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // The restart the host was asked for, as a host runs it.
  const auto restart = [&] {
    plugin->stopProcessing();
    plugin->deactivate();
    Activate(48000.0, 240);
  };
  ASSERT_TRUE(Perform(kSwitchToB));
  clapHost::InputEvents in;
  in.paramValue(0, kHiRes, 1.0);
  plugin->process(buffers, &in);
  settle();
  ASSERT_EQ(host.calls().count("request_restart"), 1u);
  restart();
  const uint32_t hiResLatency = latency();
  ASSERT_GT(hiResLatency, 0u);

  for (const auto& [to, expected, restarts] :
       {std::tuple{kSwitchToA, 0u, 2u}, std::tuple{kSwitchToB, hiResLatency, 3u}}) {
    ASSERT_TRUE(Perform(to));
    settle();
    EXPECT_EQ(host.calls().count("request_restart"), restarts);
    restart();
    EXPECT_EQ(latency(), expected);
  }
}

TEST_F(Compare, CopiesStoreOrMoveTheLiveSetting) {
  HostSets(kOther);
  const std::vector<double> a = Live();
  ASSERT_TRUE(Perform(kSwitchToB));
  HostSets(kDefaults);
  ASSERT_TRUE(Perform(kSwitchToA));
  SentToHost();

  ASSERT_TRUE(Perform(kCopyAToB));
  EXPECT_TRUE(SentToHost().empty()) << "a copy into the stored slot changes no parameter";
  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), a);
  EXPECT_EQ(SentToHost(), GesturePerParameter());

  // B live and changed: copying A over it moves the parameters.
  HostSets(kDefaults);
  ASSERT_TRUE(Perform(kCopyAToB));
  EXPECT_EQ(Live(), a);
  EXPECT_EQ(SentToHost(), GesturePerParameter());

  // A live and changed: copying B over it brings back what B holds.
  ASSERT_TRUE(Perform(kSwitchToA));
  HostSets(kDefaults);
  ASSERT_NE(Live(), a);
  ASSERT_TRUE(Perform(kCopyBToA));
  EXPECT_EQ(Live(), a);
}

TEST_F(Compare, PresetLoadsAndHostChangesEditTheLiveSlotOnly) {
  LoadPreset(StateOf(kOther));
  ASSERT_TRUE(Perform(kSwitchToB));
  const auto* presets = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  ASSERT_NE(presets, nullptr);
  ASSERT_TRUE(presets->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "1"));
  const std::vector<double> b = Live();
  ASSERT_NE(b, kDefaults);

  ASSERT_TRUE(Perform(kSwitchToA));
  EXPECT_EQ(Live(), kOther) << "the factory preset went to B only";
  HostSets(kCustom);
  const std::vector<double> a = Live();
  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), b) << "the host's change went to A only";

  // A user preset file, loaded by its path, goes to the live B.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vantor-compare-" + std::to_string(::getpid()) + ".vantorpreset");
  {
    const std::string header = std::string("VTPR\x01\x00\x04\x00User\x0c\x00", 14);
    const std::vector<uint8_t> values = StateOf(kDefaults);
    std::ofstream out(file, std::ios::binary);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size()));
  }
  const bool fileLoaded = presets->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr);
  std::filesystem::remove(file);
  ASSERT_TRUE(fileLoaded);
  EXPECT_EQ(Live(), kDefaults);
  ASSERT_TRUE(Perform(kSwitchToA));
  EXPECT_EQ(Live(), a);
  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), kDefaults);
  ASSERT_TRUE(Perform(kSwitchToA));

  // A host's own preset is one setting too (clap.state-context): saved from
  // the live slot alone, and loaded into it, whatever follows its values.
  const auto* context = plugin->extension<clap_plugin_state_context>(CLAP_EXT_STATE_CONTEXT);
  clapHost::OutputStream preset;
  ASSERT_TRUE(context->save(plugin->clap(), preset.clap(), CLAP_STATE_CONTEXT_FOR_PRESET));
  EXPECT_EQ(preset.bytes(), StateOf(a));
  LoadPreset(Concat(StateOf(kCustom), Section(0, kDefaults)));
  EXPECT_EQ(Live(), kCustom);
  clapHost::InputStream noSection(Concat(StateOf(kOther), {0x43}));
  EXPECT_FALSE(context->load(plugin->clap(), noSection.clap(), CLAP_STATE_CONTEXT_FOR_PRESET))
      << "bytes after the values that are no section make it no preset";
  EXPECT_EQ(Live(), kCustom);
  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), kDefaults);
}

// Both slots and which one is live survive a save and a reopen, in a new
// instance as a project reopens; the values stay first, as the live setting.
TEST_F(Compare, BothSlotsSurviveSaveAndReopen) {
  EXPECT_EQ(plugin->saveState()->size(), 96u) << "an instance never compared saves its values alone";
  LoadPreset(StateOf(kOther));
  ASSERT_TRUE(Perform(kSwitchToB));
  LoadPreset(StateOf(kCustom));
  const auto saved = plugin->saveState();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, Concat(StateOf(kCustom), Section(1, kOther)));

  for (uint32_t context : {CLAP_STATE_CONTEXT_FOR_PROJECT, CLAP_STATE_CONTEXT_FOR_DUPLICATE}) {
    SCOPED_TRACE(context);
    auto reopened = clapHost::PluginInstance::create(module, host, kPluginId);
    ASSERT_TRUE(reopened);
    if (context == CLAP_STATE_CONTEXT_FOR_PROJECT) {
      ASSERT_TRUE(reopened->loadState(*saved));
    } else {
      const auto* ctx = reopened->extension<clap_plugin_state_context>(CLAP_EXT_STATE_CONTEXT);
      clapHost::InputStream in(*saved);
      ASSERT_TRUE(ctx->load(reopened->clap(), in.clap(), context));
    }
    EXPECT_EQ(reopened->saveState(), saved);
    plugin.swap(reopened);
    EXPECT_EQ(Live(), kCustom);
    EXPECT_EQ(GlobalMenu()[kSwitchEntry], "Switch to A");
    ASSERT_TRUE(Perform(kSwitchToA));
    EXPECT_EQ(Live(), kOther);
    plugin.swap(reopened);
  }
}

// A state saved before A/B existed is one setting: both slots hold it.
TEST_F(Compare, ValuesAloneLoadIntoBothSlots) {
  LoadPreset(StateOf(kOther));
  ASSERT_TRUE(Perform(kSwitchToB));
  ASSERT_TRUE(plugin->loadState(StateOf(kCustom)));
  EXPECT_EQ(Live(), kCustom);
  EXPECT_EQ(GlobalMenu()[kSwitchEntry], "Switch to B") << "A is live after such a state";
  ASSERT_TRUE(Perform(kSwitchToB));
  EXPECT_EQ(Live(), kCustom);
  EXPECT_EQ(*plugin->saveState(), Concat(StateOf(kCustom), Section(1, kCustom)));
}

// A damaged compare section is dropped: the values load as if they came
// alone (and the host's log says so). Bytes after the values that are no
// section, or damaged values, refuse the whole state and change nothing,
// slots included.
TEST_F(Compare, DamagedSectionsAreDroppedAndTheValuesStillLoad) {
  const std::vector<uint8_t> good = Section(1, kOther);
  std::vector<double> withNan = kOther;
  withNan[4] = std::numeric_limits<double>::quiet_NaN();
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> bigClaim = good;
  bigClaim[8] += 8;
  const struct {
    const char* name;
    std::vector<uint8_t> section;
  } damaged[] = {
      {"cut in its header", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"cut in its values", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"a later version", Section(1, kOther, 2)},
      {"a byte past its end", longer},
      {"a size larger than it is", bigClaim},
      {"eleven values", Section(1, std::vector<double>(kOther.begin(), kOther.end() - 1))},
      {"slot C live", Section(2, kOther)},
      {"a value not a number", Section(1, withNan)},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Perform(kSwitchToB));
    LoadPreset(StateOf(kOther));  // two different slots, B live, before the load
    host.calls().clear();
    EXPECT_TRUE(plugin->loadState(Concat(StateOf(kCustom), c.section)));
    EXPECT_EQ(Live(), kCustom);
    EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
    bool logged = false;
    for (const std::string& call : host.calls().lines())
      logged = logged || call.find("without their A/B compare slot") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(plugin->saveState()->size(), 96u) << "B holds the loaded values, A live";
  }

  LoadPreset(StateOf(kOther));
  ASSERT_TRUE(Perform(kSwitchToB));
  const auto before = plugin->saveState();
  std::vector<uint8_t> badTag = good;
  badTag[0] ^= 0x20;
  std::vector<uint8_t> elevenAlone = StateOf(kCustom);
  elevenAlone.resize(88);
  const struct {
    const char* name;
    std::vector<uint8_t> state;
  } refused[] = {
      {"one stray byte after the values", Concat(StateOf(kCustom), {0x43})},
      {"another tag", Concat(StateOf(kCustom), badTag)},
      {"eleven values and a section", Concat(elevenAlone, Section(0, kCustom))},
      {"a value not a number and a section", Concat(StateOf(withNan), Section(0, kCustom))},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(plugin->loadState(c.state));
    EXPECT_EQ(plugin->saveState(), before);
  }
}

}  // namespace
}  // namespace vantorTest
