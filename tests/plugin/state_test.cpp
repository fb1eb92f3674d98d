// clap.state: the 96-byte chunk through the host's streams.
#include <cstring>
#include <limits>

#include "host/Streams.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Each test starts from a freshly created instance and its state extension; if the instance lacks
// that extension, SetUp's assertion ends the test before its body runs.
class State : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    CreateInstance();
    state = plugin->extension<clap_plugin_state>(CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);
  }
  // Saves through the instance and copies the 96 bytes straight into 12 doubles (96 / 8), so each
  // value is read in the machine's own byte order.
  std::vector<double> Values() {
    std::vector<double> v;
    auto bytes = plugin->saveState();
    EXPECT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 96u);
    v.resize(bytes->size() / 8);
    std::memcpy(v.data(), bytes->data(), bytes->size());
    return v;
  }
  const clap_plugin_state* state = nullptr;
};

TEST_F(State, DefaultsSaveAsTwelveLittleEndianDoubles) {
  const std::vector<double> defaults = {0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0};
  EXPECT_EQ(Values(), defaults);
}

// With writes capped at 10 bytes, the 96-byte chunk needs nine full writes (90 bytes) and one of
// 6, which is 10 calls; save must keep writing after each partial write.
TEST_F(State, SaveContinuesPartialWritesAndFailsOnRefusal) {
  ASSERT_TRUE(plugin->loadState(StateOf(kCustom)));
  clapHost::OutputStream tenAtATime;
  tenAtATime.setMaxChunk(10);
  ASSERT_TRUE(state->save(plugin->clap(), tenAtATime.clap()));
  EXPECT_EQ(tenAtATime.bytes(), StateOf(kCustom));
  EXPECT_EQ(tenAtATime.writeCalls(), 10u);

  clapHost::OutputStream broken;
  broken.setMaxChunk(10);
  // The stream refuses from its second write on, so save fails after the first 10 bytes have gone
  // out.
  broken.failFromCall(2);
  EXPECT_FALSE(state->save(plugin->clap(), broken.clap()));
  EXPECT_FALSE(state->save(plugin->clap(), nullptr));
}

TEST_F(State, LoadInPiecesAppliesEverythingAndAsksForARescan) {
  // With reads capped at 1 byte, load must keep reading until all 96 bytes have arrived before it
  // applies anything.
  clapHost::InputStream oneByteAtATime(StateOf(kCustom));
  oneByteAtATime.setMaxChunk(1);
  ASSERT_TRUE(state->load(plugin->clap(), oneByteAtATime.clap()));
  EXPECT_EQ(Values(), kCustom);
  EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
}

TEST_F(State, ABadStreamChangesNothing) {
  ASSERT_TRUE(plugin->loadState(StateOf(kCustom)));
  // Cleared so that the rescan check at the end sees only the failed loads below.
  host.calls().clear();
  std::vector<double> withNan = kCustom;
  withNan[5] = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> withInf = kCustom;
  withInf[0] = -std::numeric_limits<double>::infinity();
  std::vector<uint8_t> defaults = StateOf({0, 0, 0, 20, 250, 0, 0, 10, 0, 0, 0, 0});
  // One byte short (95), and below one whole extra zero double (104); both sizes must be refused.
  std::vector<uint8_t> shortState(defaults.begin(), defaults.end() - 1);
  std::vector<uint8_t> longState = defaults;
  longState.resize(104, 0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}}, {"95 bytes", shortState}, {"104 bytes", longState},
      {"NaN value", StateOf(withNan)}, {"infinite value", StateOf(withInf)},
      {"1 MiB of noise", std::vector<uint8_t>(1 << 20, 0x5a)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(plugin->loadState(bytes));
    EXPECT_EQ(Values(), kCustom) << "a failed load leaves every parameter as it was";
  }
  clapHost::InputStream failing(defaults);
  failing.setMaxChunk(50);
  // This stream fails on its first read, so nothing at all arrives.
  failing.failFromCall(1);
  EXPECT_FALSE(state->load(plugin->clap(), failing.clap()));
  EXPECT_EQ(Values(), kCustom);
  EXPECT_FALSE(state->load(plugin->clap(), nullptr));
  EXPECT_FALSE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
}

TEST_F(State, LoadedValuesAreSteppedAndClamped) {
  // Out-of-range values are clamped and stepped values rounded, e.g. -99 becomes -60, 2.6 becomes
  // 3, 5000 becomes 1000 and 7 becomes 1.
  ASSERT_TRUE(plugin->loadState(StateOf({-99, 2.6, 50, 1, 5000, 0, 0, 10, 7, 0, 0, 1})));
  const std::vector<double> expected = {-60, 3, 20, 5, 1000, 0, 0, 10, 1, 0, 0, 1};
  EXPECT_EQ(Values(), expected);
}

TEST_F(State, HostParamsWithoutRescanIsReported) {
  // The instance is rebuilt against a host params table whose clear is null, so the load still
  // succeeds but it is logged as host misbehaviour and no rescan is asked for.
  plugin.reset();
  host.paramsTable.clear = nullptr;
  CreateInstance();
  ASSERT_TRUE(plugin->loadState(StateOf(kCustom)));
  EXPECT_TRUE(host.calls().contains("log: host-misbehaving clap_host_params is partially implemented"));
  EXPECT_FALSE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
}

}  // namespace
}  // namespace vantorTest
