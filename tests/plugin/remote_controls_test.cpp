// clap.remote-controls: the two controller pages name existing parameters, in
// the order a controller's knobs show them, whether or not the host offers
// its own side of the extension.
#include <string>
#include <vector>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

class RemoteControls : public VantorTest {};

struct ExpectedPage {
  const char* name;
  std::vector<std::string> params;  // parameter names; the rest of the eight slots are empty
};

TEST_F(RemoteControls, TwoPagesNameExistingParametersWithAndWithoutTheHostSide) {
  const ExpectedPage expected[] = {
      {"Compressor",
       {"Threshold", "Ratio", "Attack", "Release", "Compensation", "Parallel", "Impetus", "Detector HPF"}},
      {"Options", {"HiRes", "Sidechain", "Auto Makeup", "Meter"}},
  };
  for (const bool hostSide : {true, false}) {
    SCOPED_TRACE(hostSide ? "host offers clap.remote-controls" : "host without clap.remote-controls");
    host.setExtensionPresent(CLAP_EXT_REMOTE_CONTROLS, hostSide);
    host.setExtensionPresent(CLAP_EXT_REMOTE_CONTROLS_COMPAT, hostSide);
    host.calls().clear();
    CreateInstance();
    const auto* remote = plugin->extension<clap_plugin_remote_controls>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(plugin->extension<void>(CLAP_EXT_REMOTE_CONTROLS_COMPAT), remote);
    ASSERT_EQ(remote->count(plugin->clap()), 2u);

    for (uint32_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(expected[p].name);
      clap_remote_controls_page page{};
      ASSERT_TRUE(remote->get(plugin->clap(), p, &page));
      EXPECT_STREQ(page.page_name, expected[p].name);
      EXPECT_STREQ(page.section_name, "Vantor");
      EXPECT_EQ(page.page_id, p);
      EXPECT_FALSE(page.is_for_preset);
      for (uint32_t slot = 0; slot < CLAP_REMOTE_CONTROLS_COUNT; ++slot) {
        if (slot >= expected[p].params.size()) {
          EXPECT_EQ(page.param_ids[slot], CLAP_INVALID_ID) << "slot " << slot;
          continue;
        }
        const auto info = plugin->paramInfo(page.param_ids[slot]);
        ASSERT_TRUE(info) << "slot " << slot << " names no parameter";
        EXPECT_EQ(info->id, page.param_ids[slot]);
        EXPECT_EQ(info->name, expected[p].params[slot]) << "slot " << slot;
      }
    }
    clap_remote_controls_page page{};
    EXPECT_FALSE(remote->get(plugin->clap(), 2, &page));
    EXPECT_FALSE(remote->get(plugin->clap(), 0, nullptr));
    // The pages never change, so the host is never told they did.
    EXPECT_FALSE(host.calls().contains("remote-controls.changed"));
    plugin.reset();
  }
}

}  // namespace
}  // namespace vantorTest
