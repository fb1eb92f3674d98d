/*
 * Creates a plug-in instance from a module's factory and drives it through the calls a host makes.
 * Component, processor and controller are obtained in Create, and state is copied from component
 * to controller whenever it is loaded. Activate and Process keep their flags only on success, so
 * the destructor knows which of them to undo before it releases everything.
 */
#include "host/vst3/Plugin.h"

#include <cstring>

#include "host/vst3/Text.h"

namespace vst3Host {

namespace {
const char* Raw(const Tuid& id) { return reinterpret_cast<const char*>(id.bytes); }
}  // namespace

std::unique_ptr<Plugin> Plugin::Create(std::shared_ptr<Module> module, std::string* error, const Tuid* classId) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Plugin> {
    if (error) *error = why;
    return nullptr;
  };
  if (!module) return fail("no module");
  IPluginFactory* factory = module->factory();
  Tuid cid{};
  if (classId) {
    cid = *classId;
  } else {
    bool found = false;
    const int32_t count = factory->vtbl->countClasses(factory);
    // Without a class id, the first class whose category is the audio effect category is taken;
    // classes whose info cannot be read are skipped.
    for (int32_t i = 0; i < count && !found; ++i) {
      PClassInfo info{};
      if (factory->vtbl->getClassInfo(factory, i, &info) != kResultOk) continue;
      if (std::strcmp(info.category, kAudioEffectClass) != 0) continue;
      std::memcpy(cid.bytes, info.cid, 16);
      found = true;
    }
    if (!found) return fail("the factory lists no audio module class");
  }
  // plugin holds the module. On every later failure it is destroyed on return, so its destructor
  // releases whatever was obtained so far.
  std::unique_ptr<Plugin> plugin(new Plugin());
  plugin->module_ = module;
  void* obj = nullptr;
  if (factory->vtbl->createInstance(factory, Raw(cid), Raw(kIComponentIid), &obj) != kResultOk || !obj)
    return fail("createInstance refused the component");
  plugin->component_ = static_cast<IComponent*>(obj);
  IComponent* component = plugin->component_;
  if (component->vtbl->initialize(component, plugin->host_.get()) != kResultOk)
    return fail("the component refused to initialise");
  if (component->vtbl->queryInterface(component, Raw(kIAudioProcessorIid), &obj) != kResultOk || !obj)
    return fail("the component is no audio processor");
  plugin->processor_ = static_cast<IAudioProcessor*>(obj);
  // A component that is also the controller is a single object, and the controller is not
  // initialised or terminated on its own.
  if (component->vtbl->queryInterface(component, Raw(kIEditControllerIid), &obj) == kResultOk && obj) {
    plugin->controller_ = static_cast<IEditController*>(obj);
    plugin->singleObject_ = true;
  } else {
    // Otherwise the controller is a separate class named by the component, created from the same
    // factory and initialised with the same host context.
    char controllerId[16] = {};
    if (component->vtbl->getControllerClassId(component, controllerId) != kResultOk)
      return fail("no controller: neither the component nor a class it names");
    if (factory->vtbl->createInstance(factory, controllerId, Raw(kIEditControllerIid), &obj) != kResultOk || !obj)
      return fail("createInstance refused the controller");
    plugin->controller_ = static_cast<IEditController*>(obj);
    if (plugin->controller_->vtbl->initialize(plugin->controller_, plugin->host_.get()) != kResultOk)
      return fail("the controller refused to initialise");
  }
  IEditController* controller = plugin->controller_;
  controller->vtbl->setComponentHandler(controller, plugin->handler_.get());
  // The component's current state is read once and replayed into the controller, so both start in
  // step. If getState is refused, the copy is skipped.
  MemoryStream state;
  if (component->vtbl->getState(component, state.get()) == kResultOk) {
    state.rewind();
    controller->vtbl->setComponentState(controller, state.get());
  }
  return plugin;
}

Plugin::~Plugin() {
  // Processing stops before deactivation, and both happen before the handler is detached and the
  // objects are terminated.
  if (processing_) Process(false);
  if (active_) Activate(false);
  if (controller_) {
    controller_->vtbl->setComponentHandler(controller_, nullptr);
    // A single object is terminated only once, through the component below.
    if (!singleObject_) controller_->vtbl->terminate(controller_);
    controller_->vtbl->release(controller_);
  }
  if (processor_) processor_->vtbl->release(processor_);
  if (component_) {
    component_->vtbl->terminate(component_);
    component_->vtbl->release(component_);
  }
}

bool Plugin::Setup(double sampleRate, int32_t maxBlock, int32_t sampleSize, int32_t mode) {
  // ProcessSetup takes the mode first, then the sample size, the block size and the rate.
  ProcessSetup setup{mode, sampleSize, maxBlock, sampleRate};
  return processor_->vtbl->setupProcessing(processor_, &setup) == kResultOk;
}

bool Plugin::Arrange(SpeakerArrangement main, bool withSidechainBus) {
  // Every input and the output use the main arrangement. With a sidechain, two inputs are passed
  // and the second is the sidechain.
  SpeakerArrangement ins[2] = {main, main};
  SpeakerArrangement outs[1] = {main};
  return processor_->vtbl->setBusArrangements(processor_, ins, withSidechainBus ? 2 : 1, outs, 1) == kResultTrue;
}

bool Plugin::ActivateSidechain(bool active) {
  // The sidechain is audio input bus 1.
  return component_->vtbl->activateBus(component_, kAudio, kInput, 1, active ? 1 : 0) == kResultOk;
}

bool Plugin::Activate(bool active) {
  const bool ok = component_->vtbl->setActive(component_, active ? 1 : 0) == kResultOk;
  if (ok) active_ = active;
  return ok;
}

bool Plugin::Process(bool processing) {
  const bool ok = processor_->vtbl->setProcessing(processor_, processing ? 1 : 0) == kResultOk;
  if (ok) processing_ = processing;
  return ok;
}

std::optional<std::vector<uint8_t>> Plugin::GetState() const {
  MemoryStream stream;
  if (component_->vtbl->getState(component_, stream.get()) != kResultOk) return std::nullopt;
  // An empty vector means the component wrote nothing, which differs from nullopt for a refused
  // getState.
  return stream.bytes();
}

tresult Plugin::SetState(const std::vector<uint8_t>& bytes) {
  MemoryStream stream(bytes);
  const tresult result = component_->vtbl->setState(component_, stream.get());
  // The controller gets the same bytes only after the component accepts them. The controller's own
  // answer is ignored, and the component's result is returned.
  if (result == kResultOk) {
    stream.rewind();
    controller_->vtbl->setComponentState(controller_, stream.get());
  }
  return result;
}

std::optional<ParameterInfo> Plugin::Info(ParamID id) const {
  // Parameters are scanned by index until one reports the id; the result is nullopt when none does
  // or when every getParameterInfo fails.
  const int32_t count = controller_->vtbl->getParameterCount(controller_);
  for (int32_t i = 0; i < count; ++i) {
    ParameterInfo info{};
    if (controller_->vtbl->getParameterInfo(controller_, i, &info) == kResultOk && info.id == id) return info;
  }
  return std::nullopt;
}

std::string Plugin::ValueText(ParamID id, double normalized) const {
  String128 text{};
  // A refusal yields the text <refused> rather than an empty string.
  if (controller_->vtbl->getParamStringByValue(controller_, id, normalized, text) != kResultOk) return "<refused>";
  return ReadText(text);
}

}  // namespace vst3Host
