// The component's state is the CLAP edition's state, byte for byte, in both
// directions; a stream that is short, long or damaged is refused with
// nothing changed; a stream is read from where the host left it, in
// whatever pieces it hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/vst3/HostObjects.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

// A CLAP instance with the same settings as `values` (VST3 normalized).
std::vector<uint8_t> ClapStateOf(const std::vector<std::pair<ParamID, double>>& values) {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  EXPECT_TRUE(module) << error;
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
  EXPECT_TRUE(plugin) << error;
  clapHost::InputEvents events;
  for (const auto& [id, v] : values) events.paramValue(0, id, ClapValueOf(id, v));
  plugin->paramsFlush(&events);
  auto bytes = plugin->saveState();
  EXPECT_TRUE(bytes);
  return bytes.value_or(std::vector<uint8_t>{});
}

const std::vector<std::pair<ParamID, double>> kSettings = {
    {kThreshold, 0.4}, {kRatio, 1.0}, {kAttack, 0.3}, {kParallel, 0.25}, {kDetectorHPF, 0.5}, {kMeter, 1.0}};

void Apply(vst3Host::Plugin& plugin, const std::vector<std::pair<ParamID, double>>& values) {
  for (const auto& [id, v] : values)
    ASSERT_EQ(plugin.controller()->vtbl->setParamNormalized(plugin.controller(), id, v), kResultOk);
}

TEST(Vst3State, IsTheClapEditionsStateInBothDirections) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  Apply(*plugin, kSettings);
  const auto saved = plugin->GetState();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, ClapStateOf(kSettings));

  // A CLAP project's state opens in the VST3 edition, and reads back whole.
  auto other = MakePlugin();
  ASSERT_TRUE(other);
  ASSERT_EQ(other->SetState(*saved), kResultOk);
  EXPECT_EQ(other->GetState(), saved);
  for (const auto& [id, v] : kSettings) {
    const double expected = other->controller()->vtbl->plainParamToNormalized(
        other->controller(), id, other->controller()->vtbl->normalizedParamToPlain(other->controller(), id, v));
    EXPECT_NEAR(other->controller()->vtbl->getParamNormalized(other->controller(), id), expected, 1e-12) << id;
  }
}

TEST(Vst3State, ReadsFromTheStreamsPositionInAnyPieces) {
  auto source = MakePlugin();
  ASSERT_TRUE(source);
  Apply(*source, kSettings);
  const auto saved = source->GetState();
  ASSERT_TRUE(saved);
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  // A host's file with something before the state, and a stream that hands
  // out a few bytes per read.
  std::vector<uint8_t> file = {'h', 'o', 's', 't'};
  file.insert(file.end(), saved->begin(), saved->end());
  vst3Host::MemoryStream stream(file);
  stream.readPiece = 7;
  int64_t at = 0;
  ASSERT_EQ(stream.get()->vtbl->seek(stream.get(), 4, kIBSeekSet, &at), kResultOk);
  ASSERT_EQ(plugin->component()->vtbl->setState(plugin->component(), stream.get()), kResultOk);
  EXPECT_EQ(plugin->GetState(), saved);
  // Writing appends at the stream's position too.
  vst3Host::MemoryStream out(std::vector<uint8_t>{'x', 'y'});
  ASSERT_EQ(out.get()->vtbl->seek(out.get(), 0, kIBSeekEnd, &at), kResultOk);
  ASSERT_EQ(plugin->component()->vtbl->getState(plugin->component(), out.get()), kResultOk);
  ASSERT_EQ(out.bytes().size(), saved->size() + 2);
  EXPECT_TRUE(std::equal(saved->begin(), saved->end(), out.bytes().begin() + 2));
  // The stream is borrowed, not kept.
  EXPECT_EQ(stream.references(), 1u);
  EXPECT_EQ(out.references(), 1u);
}

TEST(Vst3State, RefusedStreamsChangeNothing) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  Apply(*plugin, kSettings);
  const auto before = plugin->GetState();
  ASSERT_TRUE(before);
  ASSERT_GE(before->size(), 8u);
  std::vector<uint8_t> damaged = *before;
  const double nan = NAN;
  std::memcpy(damaged.data(), &nan, sizeof nan);
  std::vector<uint8_t> tooLong = *before;
  tooLong.push_back(0);
  const std::vector<uint8_t> tooShort(before->begin(), before->end() - 1);
  const std::vector<uint8_t> otherLength(before->begin(), before->end() - 8);
  const std::vector<uint8_t> empty;
  const std::vector<uint8_t> huge(3u << 20, 0);
  struct Bad {
    const char* name;
    const std::vector<uint8_t>& bytes;
  };
  for (const Bad& bad : {Bad{"damaged", damaged}, Bad{"one byte long", tooLong}, Bad{"one byte short", tooShort},
                         Bad{"one value short", otherLength}, Bad{"empty", empty}, Bad{"three megabytes", huge}}) {
    SCOPED_TRACE(bad.name);
    vst3Host::MemoryStream stream(bad.bytes);
    EXPECT_NE(plugin->component()->vtbl->setState(plugin->component(), stream.get()), kResultOk);
    stream.rewind();
    EXPECT_NE(plugin->controller()->vtbl->setComponentState(plugin->controller(), stream.get()), kResultOk);
    EXPECT_EQ(plugin->GetState(), before);
  }
  EXPECT_EQ(plugin->component()->vtbl->setState(plugin->component(), nullptr), kInvalidArgument);
  EXPECT_EQ(plugin->component()->vtbl->getState(plugin->component(), nullptr), kInvalidArgument);
}

// The controller mirrors the component's state: the same bytes change
// nothing, others load as the component's state would.
TEST(Vst3State, TheControllerTakesTheComponentsState) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  const auto defaults = plugin->GetState();
  vst3Host::MemoryStream same(*defaults);
  EXPECT_EQ(controller->vtbl->setComponentState(controller, same.get()), kResultOk);
  EXPECT_EQ(plugin->GetState(), defaults);
  const auto settings = ClapStateOf(kSettings);
  vst3Host::MemoryStream other(settings);
  EXPECT_EQ(controller->vtbl->setComponentState(controller, other.get()), kResultOk);
  EXPECT_EQ(plugin->GetState(), settings);
  // The controller keeps no state of its own.
  vst3Host::MemoryStream own;
  EXPECT_EQ(controller->vtbl->getState(controller, own.get()), kResultOk);
  EXPECT_TRUE(own.bytes().empty());
  EXPECT_EQ(controller->vtbl->setState(controller, own.get()), kResultOk);
}

}  // namespace
}  // namespace vst3Test
