// One VST3 plug-in as a host sets it up: the component created through the
// factory and initialised with the host context, its audio processor, and its
// controller (the component itself when it answers IEditController, else the
// class it names, created and initialised beside it), the component handler
// given and the component's state copied into the controller. The destructor
// takes it down in the host's order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/vst3/HostObjects.h"
#include "host/vst3/Module.h"

namespace vst3Host {

class Plugin {
 public:
  // Null (with `error` filled) when the class cannot be created or set up.
  // `classId` empty: the factory's first "Audio Module Class".
  static std::unique_ptr<Plugin> Create(std::shared_ptr<Module> module, std::string* error = nullptr,
                                        const Tuid* classId = nullptr);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  IComponent* component() const { return component_; }
  IAudioProcessor* processor() const { return processor_; }
  IEditController* controller() const { return controller_; }
  bool singleObject() const { return singleObject_; }
  ComponentHandler& handler() { return handler_; }
  HostApplication& hostApplication() { return host_; }

  // Set-up and lifecycle; false when the plug-in refuses.
  bool Setup(double sampleRate, int32_t maxBlock, int32_t sampleSize = kSample32, int32_t mode = kRealtime);
  bool Arrange(SpeakerArrangement main, bool withSidechainBus = true);
  bool ActivateSidechain(bool active);
  bool Activate(bool active);
  bool Process(bool processing);

  // The component's state bytes, or nothing when getState fails.
  std::optional<std::vector<uint8_t>> GetState() const;
  tresult SetState(const std::vector<uint8_t>& bytes);

  // The parameter the controller lists with this id (title, flags, ...).
  std::optional<ParameterInfo> Info(ParamID id) const;
  std::string ValueText(ParamID id, double normalized) const;

 private:
  Plugin() = default;
  std::shared_ptr<Module> module_;
  HostApplication host_;
  ComponentHandler handler_;
  IComponent* component_ = nullptr;
  IAudioProcessor* processor_ = nullptr;
  IEditController* controller_ = nullptr;
  bool singleObject_ = false;
  bool active_ = false;
  bool processing_ = false;
};

}  // namespace vst3Host
