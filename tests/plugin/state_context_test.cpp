// clap.state-context: a preset, a duplicated instance and a project all hold
// the same 96 bytes as clap.state; contexts this plug-in does not know are refused.
#include <cstring>

#include "host/Streams.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

class StateContext : public VantorTest {
 protected:
  const clap_plugin_state_context* Extension(clapHost::PluginInstance& instance) {
    return instance.extension<clap_plugin_state_context>(CLAP_EXT_STATE_CONTEXT);
  }
  std::optional<std::vector<uint8_t>> Save(clapHost::PluginInstance& instance, uint32_t context) {
    clapHost::OutputStream out;
    if (!Extension(instance)->save(instance.clap(), out.clap(), context)) return std::nullopt;
    return out.bytes();
  }
  bool Load(clapHost::PluginInstance& instance, const std::vector<uint8_t>& bytes, uint32_t context) {
    clapHost::InputStream in(bytes);
    return Extension(instance)->load(instance.clap(), in.clap(), context);
  }
};

TEST_F(StateContext, EveryContextCarriesTheStateChunk) {
  CreateInstance();
  ASSERT_NE(Extension(*plugin), nullptr);
  ASSERT_TRUE(plugin->loadState(StateOf(kCustom)));
  const auto plain = plugin->saveState();
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->size(), 96u);

  const struct {
    const char* name;
    uint32_t type;
  } contexts[] = {{"preset", CLAP_STATE_CONTEXT_FOR_PRESET},
                  {"duplicate", CLAP_STATE_CONTEXT_FOR_DUPLICATE},
                  {"project", CLAP_STATE_CONTEXT_FOR_PROJECT}};
  for (const auto& context : contexts) {
    SCOPED_TRACE(context.name);
    EXPECT_EQ(Save(*plugin, context.type), plain);

    // A second instance, as a host builds it for a duplicate, takes the chunk
    // and asks the host to re-read its values like any state load.
    host.calls().clear();
    auto copy = clapHost::PluginInstance::create(module, host, kPluginId);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(Load(*copy, *plain, context.type));
    EXPECT_EQ(copy->saveState(), plain);
    EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
    // The same checks as clap.state: a short chunk is refused whole.
    EXPECT_FALSE(Load(*copy, std::vector<uint8_t>(plain->begin(), plain->end() - 1), context.type));
  }
}

TEST_F(StateContext, UnknownContextsAreRefusedAndChangeNothing) {
  CreateInstance();
  const auto defaults = plugin->saveState();
  for (const uint32_t unknown : {0u, 4u, 0xffffffffu}) {
    SCOPED_TRACE(unknown);
    clapHost::OutputStream out;
    EXPECT_FALSE(Extension(*plugin)->save(plugin->clap(), out.clap(), unknown));
    EXPECT_TRUE(out.bytes().empty());
    EXPECT_FALSE(Load(*plugin, StateOf(kCustom), unknown));
    EXPECT_EQ(plugin->saveState(), defaults);
  }
}

}  // namespace
}  // namespace vantorTest
