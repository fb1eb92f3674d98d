// What a careless or hostile host may do: initialise twice, call out of
// order, set up nonsense, process with no buffers, no frames or too many,
// and send values that are no numbers. Each call is refused or answered
// safely, and the plug-in keeps working.
#include <gtest/gtest.h>

#include <cmath>

#include "host/vst3/HostObjects.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

const char* Raw(const Tuid& id) { return reinterpret_cast<const char*>(id.bytes); }

IComponent* NewComponent(vst3Host::Module& module) {
  IPluginFactory* factory = module.factory();
  PClassInfo info{};
  EXPECT_EQ(factory->vtbl->getClassInfo(factory, 0, &info), kResultOk);
  void* obj = nullptr;
  EXPECT_EQ(factory->vtbl->createInstance(factory, reinterpret_cast<const char*>(info.cid), Raw(kIComponentIid), &obj),
            kResultOk);
  return static_cast<IComponent*>(obj);
}

// Ardour initialises the one object as component and as controller, and
// terminates it twice: the second initialise changes nothing, and only the
// last terminate takes it down.
TEST(Vst3BadInput, InitialiseTwiceAndTerminateInPairs) {
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  IComponent* component = NewComponent(*module);
  ASSERT_TRUE(component);
  void* obj = nullptr;
  ASSERT_EQ(component->vtbl->queryInterface(component, Raw(kIEditControllerIid), &obj), kResultOk);
  auto* controller = static_cast<IEditController*>(obj);
  // Nothing to answer before initialise.
  EXPECT_EQ(controller->vtbl->getParameterCount(controller), 0);
  EXPECT_NE(component->vtbl->setActive(component, 1), kResultOk);
  vst3Host::MemoryStream early;
  EXPECT_NE(component->vtbl->getState(component, early.get()), kResultOk);

  vst3Host::HostApplication host;
  ASSERT_EQ(component->vtbl->initialize(component, host.get()), kResultOk);
  ASSERT_EQ(controller->vtbl->setParamNormalized(controller, kThreshold, 0.3), kResultOk);
  EXPECT_EQ(controller->vtbl->initialize(controller, host.get()), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.3, 1e-12);
  EXPECT_EQ(controller->vtbl->terminate(controller), kResultOk);
  EXPECT_EQ(controller->vtbl->getParameterCount(controller), 14);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.3, 1e-12);
  EXPECT_EQ(component->vtbl->terminate(component), kResultOk);
  EXPECT_EQ(controller->vtbl->getParameterCount(controller), 0);
  EXPECT_EQ(component->vtbl->terminate(component), kResultFalse);
  // The host context was kept while initialised and let go at the end.
  EXPECT_EQ(host.references(), 1u);
  controller->vtbl->release(controller);
  EXPECT_EQ(component->vtbl->release(component), 0u);
}

TEST(Vst3BadInput, SetupAndLifecycleOutOfOrder) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IAudioProcessor* processor = plugin->processor();
  // No activation without a set-up, no processing without activation.
  EXPECT_FALSE(plugin->Activate(true));
  EXPECT_FALSE(plugin->Process(true));
  EXPECT_TRUE(plugin->Process(false));
  EXPECT_TRUE(plugin->Activate(false));
  struct Setup {
    const char* name;
    ProcessSetup setup;
  };
  const Setup refused[] = {
      {"NaN rate", {kRealtime, kSample32, 512, NAN}},  {"zero rate", {kRealtime, kSample32, 512, 0.0}},
      {"negative rate", {kRealtime, kSample32, 512, -48000.0}}, {"infinite rate", {kRealtime, kSample32, 512, INFINITY}},
      {"no block", {kRealtime, kSample32, 0, 48000.0}},   {"unknown sample size", {kRealtime, 7, 512, 48000.0}},
      {"unknown mode", {9, kSample32, 512, 48000.0}},
  };
  for (const Setup& s : refused) {
    SCOPED_TRACE(s.name);
    ProcessSetup setup = s.setup;
    EXPECT_NE(processor->vtbl->setupProcessing(processor, &setup), kResultOk);
  }
  EXPECT_NE(processor->vtbl->setupProcessing(processor, nullptr), kResultOk);
  EXPECT_FALSE(plugin->Activate(true));
  // Any legal order, repeated calls included.
  ASSERT_TRUE(plugin->Setup(44100.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  EXPECT_TRUE(plugin->Activate(true));
  EXPECT_FALSE(plugin->Setup(48000.0, 256)) << "set-up while active";
  EXPECT_TRUE(plugin->Process(true));
  EXPECT_TRUE(plugin->Process(true));
  EXPECT_TRUE(plugin->Activate(false)) << "deactivating stops processing";
  EXPECT_TRUE(plugin->Setup(48000.0, 128));
  EXPECT_TRUE(plugin->Activate(true));
  EXPECT_TRUE(plugin->Process(true));
  Block32 block(2, 128);
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
}

TEST(Vst3BadInput, ProcessWithoutBuffersFramesOrActivation) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IAudioProcessor* processor = plugin->processor();
  IEditController* controller = plugin->controller();
  Block32 block(2, 256);
  for (auto& channel : block.out) std::fill(channel.begin(), channel.end(), 9.0f);
  // Not active: silence, and the host hears it is not ready.
  EXPECT_NE(processor->vtbl->process(processor, &block.data), kResultOk);
  EXPECT_EQ(block.out[0][10], 0.0f);
  EXPECT_EQ(processor->vtbl->process(processor, nullptr), kInvalidArgument);

  ASSERT_TRUE(plugin->Setup(48000.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  ASSERT_TRUE(plugin->Process(true));
  // Zero frames: the parameter changes still count.
  vst3Host::ParameterChanges changes;
  changes.add(kThreshold, 0, 0.125);
  block.Wire(0);
  block.data.inputParameterChanges = changes.get();
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.125, 1e-12);
  // No outputs, null channel arrays, null channels, more frames than set up.
  block.Wire(256);
  block.data.numOutputs = 0;
  block.data.outputs = nullptr;
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
  block.Wire(256);
  block.inputs[0].channelBuffers32 = nullptr;
  block.inputs[1].channelBuffers32 = nullptr;
  block.data.numInputs = 0;
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
  for (float x : block.out[1]) ASSERT_TRUE(std::isfinite(x));
  block.Wire(256);
  block.outPtr[1] = nullptr;
  block.inPtr[0] = nullptr;
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
  block.outPtr[1] = block.out[1].data();
  block.inPtr[0] = block.in[0].data();
  Block32 big(2, 1024);
  for (auto& channel : big.out) std::fill(channel.begin(), channel.end(), 9.0f);
  EXPECT_EQ(processor->vtbl->process(processor, &big.data), kResultOk);
  EXPECT_EQ(big.out[0][1000], 0.0f) << "a block longer than set up is silence, not a buffer overrun";
  // A parameter that does not exist, NaN and infinite points.
  changes.clear();
  changes.add(4242, 0, 0.5);
  changes.add(kCompensation, 3, NAN);
  changes.add(kCompensation, 300, INFINITY);
  changes.add(kRelease, -5, 0.5);
  block.Wire(256);
  block.data.inputParameterChanges = changes.get();
  EXPECT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kCompensation), 0.5, 1e-12);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kRelease), 0.5, 1e-12);
  for (const auto& channel : block.out)
    for (float x : channel) ASSERT_TRUE(std::isfinite(x));
  // Values outside the parameters set through the controller.
  EXPECT_NE(controller->vtbl->setParamNormalized(controller, 4242, 0.5), kResultOk);
  EXPECT_NE(controller->vtbl->setParamNormalized(controller, kThreshold, INFINITY), kResultOk);
  String128 text{};
  EXPECT_NE(controller->vtbl->getParamStringByValue(controller, 4242, 0.5, text), kResultOk);
  EXPECT_NE(controller->vtbl->getParamStringByValue(controller, kThreshold, NAN, text), kResultOk);
  EXPECT_NE(controller->vtbl->getParamStringByValue(controller, kThreshold, 0.5, nullptr), kResultOk);
}

// The handler the host gives is kept while given and let go when replaced
// or at the end.
TEST(Vst3BadInput, HandlerReferencesAreBalanced) {
  vst3Host::ComponentHandler second;
  {
    auto plugin = MakePlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->handler().references(), 2u);
    IEditController* controller = plugin->controller();
    EXPECT_EQ(controller->vtbl->setComponentHandler(controller, second.get()), kResultOk);
    EXPECT_EQ(plugin->handler().references(), 1u);
    EXPECT_EQ(second.references(), 2u);
  }
  EXPECT_EQ(second.references(), 1u);
}

}  // namespace
}  // namespace vst3Test
