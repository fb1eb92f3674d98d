// Plug-in base: byte chunk, state save and load (including refusal of short or
// corrupt chunks), preset slots and version texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "plugin/ParameterTable.h"
#include "trellis/IByteChunk.h"
#include "trellis/IPluginCore.h"

namespace {

using trellis::IByteChunk;
using namespace quillmere;

// Vantor's parameter count, a preset count chosen per test, version 0x00040102 and editor size
// limits of 233 to 2100 wide and 83 to 747 high.
trellis::Config MakeConfig(int nPresets) {
  trellis::Config config;
  config.nParams = kNumParams;
  config.nPresets = nPresets;
  config.pluginName = "Vantor";
  config.vendorVersion = 0x00040102;
  config.plugWidth = 700;
  config.plugHeight = 249;
  config.plugMinWidth = 233;
  config.plugMaxWidth = 2100;
  config.plugMinHeight = 83;
  config.plugMaxHeight = 747;
  return config;
}

// A plug-in base with Vantor's parameters that records what reaches its hooks.
class RecordingCore : public trellis::IPluginCore {
 public:
  // Sets up Vantor's parameters on this core, so their ranges and defaults apply in every test.
  explicit RecordingCore(int nPresets = 100) : trellis::IPluginCore(MakeConfig(nPresets)) {
    InitVantorParams(*this);
  }

  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}

  using trellis::IPluginCore::OnParamChange;
  void OnParamChange(int paramIdx) override { changes.push_back(paramIdx); }
  // Records source and sample offset, then forwards so the base class's own handling still runs.
  void OnParamChange(int paramIdx, trellis::EParamSource source, int sampleOffset) override {
    sources.push_back(source);
    offsets.push_back(sampleOffset);
    trellis::IPluginCore::OnParamChange(paramIdx, source, sampleOffset);
  }
  // Every push to the editor in these tests must be normalised; it is recorded, then passed to the
  // base class.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override {
    delegatePushes.push_back({paramIdx, value});
    EXPECT_TRUE(normalized);
    trellis::IPluginCore::SendParameterValueFromDelegate(paramIdx, value, normalized);
  }
  void OnPresetsModified() override { ++presetsModified; }

  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->Value());
    return values;
  }
  // Empties every record, so a test can look only at what follows.
  void ClearRecords() {
    changes.clear();
    sources.clear();
    offsets.clear();
    delegatePushes.clear();
    presetsModified = 0;
  }

  std::vector<int> changes;
  std::vector<trellis::EParamSource> sources;
  std::vector<int> offsets;
  std::vector<std::pair<int, double>> delegatePushes;
  int presetsModified = 0;
};

// Appends each value as a double, 8 bytes apiece, in the given order.
IByteChunk ChunkOf(const std::vector<double>& values) {
  IByteChunk chunk;
  for (double value : values) chunk.Put(value);
  return chunk;
}

// A complete, valid state that differs from the defaults in every parameter.
const std::vector<double> kOtherState = {-24.5, 2, -3.2, 150, 80, 25.5, 1, 120, 1, 40.25, 1, 1};

}  // namespace

TEST(ByteChunk, TypedValuesRoundTripAndShortReadsFail) {
  IByteChunk chunk;
  // Put and PutBytes return the chunk's size after appending: 4, then 4 + 8 = 12, then 12 + 3 =
  // 15.
  EXPECT_EQ(chunk.Put(int32_t{-7}), 4);
  EXPECT_EQ(chunk.Put(2.5), 12);
  const uint8_t tail[3] = {1, 2, 3};
  EXPECT_EQ(chunk.PutBytes(tail, 3), 15);

  int32_t i = 0;
  double d = 0.0;
  uint8_t bytes[3] = {};
  // Get and GetBytes read at the given position and return the position after the read.
  EXPECT_EQ(chunk.Get(i, 0), 4);
  EXPECT_EQ(chunk.Get(d, 4), 12);
  EXPECT_EQ(chunk.GetBytes(bytes, 3, 12), 15);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(bytes[2], 3);

  // A double read at 8 needs bytes 8 to 15, but the chunk has only 15 bytes, so the read returns
  // -1; a negative or far start fails the same way.
  EXPECT_EQ(chunk.Get(d, 8), -1) << "only 7 bytes remain";
  EXPECT_EQ(chunk.Get(i, -1), -1);
  EXPECT_EQ(chunk.Get(i, 1 << 30), -1);

  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
}

TEST(PluginCoreState, SavesTwelveLittleEndianDoublesInIndexOrder) {
  RecordingCore core;
  for (int i = 0; i < kNumParams; ++i) core.GetParam(i)->Set(kOtherState[i]);

  IByteChunk chunk;
  ASSERT_TRUE(core.SerializeState(chunk));
  // Twelve doubles of 8 bytes, 96 in all, with nothing before or after.
  ASSERT_EQ(chunk.Size(), kNumParams * 8);
  // Threshold -24.5 is 0xC038800000000000: lowest byte first.
  const uint8_t thresholdBytes[8] = {0, 0, 0, 0, 0, 0x80, 0x38, 0xC0};
  EXPECT_EQ(std::memcmp(chunk.GetData(), thresholdBytes, 8), 0);
  for (int i = 0; i < kNumParams; ++i) {
    double value = 0.0;
    chunk.Get(value, 8 * i);
    EXPECT_EQ(value, kOtherState[i]) << "parameter " << i;
  }
}

TEST(PluginCoreState, LoadAppliesConstrainedValuesAndReportsEveryParameterAsRecall) {
  RecordingCore core;
  std::vector<double> state = kOtherState;
  state[kThreshold] = -100.0;  // below the range
  state[kRatio] = 2.6;         // between enum steps
  const IByteChunk chunk = ChunkOf(state);

  // UnserializeState returns the position after the values read, here 96.
  EXPECT_EQ(core.UnserializeState(chunk, 0), kNumParams * 8);
  EXPECT_EQ(core.GetParam(kThreshold)->Value(), -60.0);
  // 2.6 rounds to the enum step 3, and -100 was clamped to -60.
  EXPECT_EQ(core.GetParam(kRatio)->Value(), 3.0);
  EXPECT_EQ(core.GetParam(kAttack)->Value(), 150.0);

  // Every parameter is reported once, in index order, as a recall with no sample offset (-1).
  ASSERT_EQ(core.changes.size(), static_cast<size_t>(kNumParams));
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(core.changes[i], i);
    EXPECT_EQ(core.sources[i], trellis::kParamSourceRecall);
    EXPECT_EQ(core.offsets[i], -1);
  }
}

TEST(PluginCoreState, LoadAtAnOffsetAndWithTrailingBytes) {
  RecordingCore core;
  IByteChunk chunk;
  chunk.Put(int32_t{0x1234});
  for (double value : kOtherState) chunk.Put(value);
  // The chunk is 4 + 96 + 4 = 104 bytes.
  chunk.Put(int32_t{99});

  // The returned position tells the caller that 4 bytes were left unread.
  EXPECT_EQ(core.UnserializeParams(chunk, 4), 4 + kNumParams * 8);
  // The values start after the leading 4-byte integer, so reading at 4 gives back kOtherState
  // exactly.
  EXPECT_EQ(core.Values(), kOtherState);
  // A whole state reads to the chunk's end: bytes after the values that are
  // no compare section make it no state, and change nothing.
  RecordingCore other;
  const std::vector<double> before = other.Values();
  EXPECT_EQ(other.UnserializeState(chunk, 4), -1);
  EXPECT_EQ(other.Values(), before);
}

TEST(PluginCoreState, RefusesIncompleteOrCorruptChunksWithoutChangingAnything) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto withValue = [](int index, double value) {
    std::vector<double> values = kOtherState;
    values[static_cast<size_t>(index)] = value;
    return ChunkOf(values);
  };
  IByteChunk shortChunk = ChunkOf(kOtherState);
  // 88 bytes hold 11 of the 12 doubles.
  shortChunk.Resize(88);
  IByteChunk oneByteShort = ChunkOf(kOtherState);
  // 95 bytes: the twelfth double lacks one byte.
  oneByteShort.Resize(95);

  const struct {
    const char* what;
    IByteChunk chunk;
    int startPos;
  } cases[] = {
      {"88 bytes: eleven values", shortChunk, 0},
      {"95 bytes", oneByteShort, 0},
      {"empty", IByteChunk(), 0},
      {"start beyond the values", ChunkOf(kOtherState), 8},
      {"negative start", ChunkOf(kOtherState), -1},
      {"NaN in the middle", withValue(kParallel, nan), 0},
      {"infinity last", withValue(kMeter, inf), 0},
      {"negative infinity first", withValue(kThreshold, -inf), 0},
  };
  // Each row gets a fresh core, and a refused chunk returns -1 with every value as before: a start
  // of 8 leaves only 88 bytes, and a NaN or infinity anywhere rejects the whole chunk, not just
  // that value.
  for (const auto& c : cases) {
    RecordingCore core;
    const std::vector<double> before = core.Values();
    EXPECT_EQ(core.UnserializeState(c.chunk, c.startPos), -1) << c.what;
    EXPECT_EQ(core.Values(), before) << c.what;
  }
}

TEST(PluginCorePresets, DefaultPresetAndFreeSlots) {
  RecordingCore core(4);
  // With no name the first slot is called "Empty"; free slots read "empty", and an index outside
  // the store gives an empty name.
  core.MakeDefaultPreset(nullptr, 1);
  EXPECT_STREQ(core.GetPresetName(0), "Empty");
  EXPECT_TRUE(core.IsPresetInitialized(0));
  EXPECT_STREQ(core.GetPresetName(1), "empty");
  EXPECT_FALSE(core.IsPresetInitialized(1));
  EXPECT_STREQ(core.GetPresetName(150), "");
  EXPECT_STREQ(core.GetPresetName(-1), "");

  core.GetParam(kThreshold)->Set(-30.0);
  // With a count of 2 the snapshot, Threshold at -30, reaches slot 2, while slot 3 stays free.
  core.MakeDefaultPreset("Snapshot", 2);
  EXPECT_STREQ(core.GetPresetName(2), "Snapshot");
  EXPECT_FALSE(core.IsPresetInitialized(3));

  // Slot 0 still holds the defaults from before the change.
  ASSERT_TRUE(core.RestorePreset(0));
  // Restoring slot 0 brings back its stored Threshold of 0 and makes it the current preset.
  EXPECT_EQ(core.GetParam(kThreshold)->Value(), 0.0);
  EXPECT_EQ(core.GetCurrentPresetIdx(), 0);
  ASSERT_TRUE(core.RestorePreset(2));
  EXPECT_EQ(core.GetParam(kThreshold)->Value(), -30.0);
}

TEST(PluginCorePresets, NamedParamsFillGapsWithCurrentValuesAndTruncateSwitches) {
  RecordingCore core(3);
  core.GetParam(kRelease)->Set(400.0);
  // Attack between steps stays exact; Ratio given as 2.9 is read as its integer
  // part; Parallel given as the "unset" marker keeps the current value.
  core.MakePresetFromNamedParams("Named", 4, kAttack, 85.44, kRatio, 2.9, kThreshold, -100.0, kParallel,
                                 trellis::IPluginCore::kUnsetPresetValue);
  core.GetParam(kRelease)->Set(10.0);
  core.GetParam(kParallel)->Set(50.0);

  ASSERT_TRUE(core.RestorePreset("Named"));
  EXPECT_EQ(core.GetParam(kAttack)->Value(), 85.44);
  EXPECT_EQ(core.GetParam(kRatio)->Value(), 2.0);
  EXPECT_EQ(core.GetParam(kThreshold)->Value(), -60.0) << "stored raw, clamped on load";
  EXPECT_EQ(core.GetParam(kRelease)->Value(), 400.0) << "unnamed parameter: value at creation";
  EXPECT_EQ(core.GetParam(kParallel)->Value(), 0.0) << "marker: value at creation";

  // MakePreset takes one value per parameter in index order; it is the second preset made and is
  // restored from slot 1.
  core.MakePreset("All", -6.0, 4, 1.5, 30.0, 90.0, 10.0, 0, 50.0, 1, 20.0, 1, 0);
  ASSERT_TRUE(core.RestorePreset(1));
  EXPECT_EQ(core.Values(), (std::vector<double>{-6.0, 4, 1.5, 30.0, 90.0, 10.0, 0, 50.0, 1, 20.0, 1, 0}));
}

TEST(PluginCorePresets, FullStoreIgnoresFurtherPresets) {
  RecordingCore core(2);
  core.MakeDefaultPreset("A", 1);
  core.MakePresetFromNamedParams("B", 1, kThreshold, -10.0);
  core.MakePresetFromNamedParams("C", 1, kThreshold, -20.0);
  core.MakePreset("D", -30.0);
  core.MakeDefaultPreset("E", 3);
  // Only two slots exist: A takes slot 0 and B slot 1, while C, D and E are dropped without
  // growing the store.
  EXPECT_EQ(core.NPresets(), 2);
  EXPECT_STREQ(core.GetPresetName(1), "B");
  EXPECT_FALSE(core.RestorePreset("C"));
  EXPECT_FALSE(core.RestorePreset("D"));
}

TEST(PluginCorePresets, RestoreByIndexAndName) {
  RecordingCore core(100);
  core.MakeDefaultPreset(nullptr, 1);
  core.MakePresetFromNamedParams("Room to Breathe", 1, kThreshold, -50.27);

  // Index 100 is one past the last of 100 slots; a null or empty name, or one differing only in
  // case, finds nothing, and none of these failures changes the current preset.
  EXPECT_FALSE(core.RestorePreset(100));
  EXPECT_FALSE(core.RestorePreset(-1));
  EXPECT_FALSE(core.RestorePreset(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(core.RestorePreset(""));
  EXPECT_FALSE(core.RestorePreset("room to breathe")) << "names match case-sensitively";
  EXPECT_EQ(core.GetCurrentPresetIdx(), 0);

  core.ClearRecords();
  ASSERT_TRUE(core.RestorePreset("Room to Breathe"));
  EXPECT_EQ(core.GetCurrentPresetIdx(), 1);
  EXPECT_EQ(core.GetParam(kThreshold)->Value(), -50.27);
  // A successful restore reports the presets once and each parameter once.
  EXPECT_EQ(core.presetsModified, 1);
  EXPECT_EQ(core.changes.size(), static_cast<size_t>(kNumParams));
  // The editor is refreshed with every normalised value.
  ASSERT_EQ(core.delegatePushes.size(), static_cast<size_t>(kNumParams));
  EXPECT_EQ(core.delegatePushes[kThreshold].first, kThreshold);
  // Threshold -50.27 in -60 to 0 normalises to (60 - 50.27) / 60 ≈ 0.1622.
  EXPECT_DOUBLE_EQ(core.delegatePushes[kThreshold].second, (60.0 - 50.27) / 60.0);
}

TEST(PluginCorePresets, RestoringAFreeSlotCreatesNumberedUserPresets) {
  RecordingCore core(100);
  core.MakeDefaultPreset(nullptr, 1);
  core.GetParam(kAttack)->Set(777.0);

  // A free slot, here 97, is filled with the current values, Attack at 777, and named by a running
  // count: the first such slot is "user preset 1" and the next "user preset 2", whatever their
  // indices.
  ASSERT_TRUE(core.RestorePreset(97));
  EXPECT_STREQ(core.GetPresetName(97), "user preset 1");
  EXPECT_TRUE(core.IsPresetInitialized(97));
  EXPECT_EQ(core.GetCurrentPresetIdx(), 97);
  ASSERT_TRUE(core.RestorePreset(50));
  EXPECT_STREQ(core.GetPresetName(50), "user preset 2");

  // The captured state comes back later.
  ASSERT_TRUE(core.RestorePreset(0));
  // Slot 0 holds the default Attack of 20.
  EXPECT_EQ(core.GetParam(kAttack)->Value(), 20.0);
  ASSERT_TRUE(core.RestorePreset(97));
  EXPECT_EQ(core.GetParam(kAttack)->Value(), 777.0);
}

TEST(PluginCorePresets, EnsureModifyAndPrune) {
  RecordingCore core(5);
  core.MakeDefaultPreset(nullptr, 1);
  core.MakePresetFromNamedParams("Loud", 1, kCompensation, 6.0);

  ASSERT_TRUE(core.RestorePreset(1));
  core.GetParam(kCompensation)->Set(9.5);
  // ModifyCurrentPreset overwrites the current slot, here 1, with the values held now, and renames
  // it when given a name.
  core.ModifyCurrentPreset("Louder");
  EXPECT_STREQ(core.GetPresetName(1), "Louder");
  core.ModifyCurrentPreset();
  EXPECT_STREQ(core.GetPresetName(1), "Louder") << "no name keeps the old one";
  ASSERT_TRUE(core.RestorePreset(0));
  ASSERT_TRUE(core.RestorePreset("Louder"));
  EXPECT_EQ(core.GetParam(kCompensation)->Value(), 9.5);

  RecordingCore pruned(5);
  pruned.MakeDefaultPreset(nullptr, 2);
  // Pruning drops the three free slots of five, leaving the two default presets.
  pruned.PruneUninitializedPresets();
  EXPECT_EQ(pruned.NPresets(), 2);

  // EnsureDefaultPreset fills each free slot, here 2 to 4, as a preset named "Empty", so all five
  // are initialised.
  core.EnsureDefaultPreset();
  EXPECT_EQ(core.NPresets(), 5);
  for (int i = 2; i < 5; ++i) {
    EXPECT_TRUE(core.IsPresetInitialized(i));
    EXPECT_STREQ(core.GetPresetName(i), "Empty");
  }
}

TEST(PluginCore, VersionsIdentityAndEditorLimits) {
  RecordingCore core;
  EXPECT_EQ(core.GetPluginVersion(false), 0x00040102);
  // The decimal form reads each version byte as two decimal digits: bytes 4, 1 and 2 give 4 ×
  // 10000 + 1 × 100 + 2 = 40102, and 0x000A0B0C gives 101112.
  EXPECT_EQ(core.GetPluginVersion(true), 40102);
  EXPECT_EQ(core.GetPluginVersionStr(), "v4.1.2");
  EXPECT_EQ(trellis::IPluginCore::VersionText(0x000A0B0C), "v10.11.12");
  EXPECT_EQ(trellis::IPluginCore::DecimalVersion(0x000A0B0C), 101112);
  // With no host identified yet, the host version is 0 and the host is kHostUninit.
  EXPECT_EQ(core.GetHostVersion(false), 0);
  EXPECT_EQ(core.GetHostVersionStr(), "v0.0.0");
  EXPECT_EQ(core.GetHost(), trellis::kHostUninit);
  EXPECT_STREQ(core.GetAPIStr(), "CLAP");
  EXPECT_STREQ(core.GetArchStr(), "x86-64");
  EXPECT_STREQ(core.GetPluginName(), "Vantor");

  EXPECT_EQ(core.GetEditorWidth(), 700);
  int width = 5000, height = 50;
  // Both sizes are clamped into the limits, 5000 to 2100 and 50 to 83, and false means a clamp
  // changed them; sizes already within the limits return true.
  EXPECT_FALSE(core.ConstrainEditorResize(width, height));
  EXPECT_EQ(width, 2100);
  EXPECT_EQ(height, 83);
  width = 233;
  height = 747;
  EXPECT_TRUE(core.ConstrainEditorResize(width, height));
  // Indices outside 0 to kNumParams - 1 give no parameter.
  EXPECT_EQ(core.GetParam(kNumParams), nullptr);
  EXPECT_EQ(core.GetParam(-1), nullptr);
}
