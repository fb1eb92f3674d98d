// A loaded VST3 bundle, as a Linux host loads it: the module file computed
// from the bundle's name, dlopen, ModuleEntry with the handle, the factory;
// on the last owner's release the factory is released, ModuleExit called and
// the file closed.
#pragma once

#include <memory>
#include <string>

#include "trellis/vst3/abi/Vst3.h"

namespace vst3Host {

class Module {
 public:
  // Null (with `error` filled) when the module file is missing, lacks an
  // export, ModuleEntry answers false or there is no factory.
  static std::shared_ptr<Module> Load(const std::string& bundlePath, std::string* error = nullptr);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  trellis::vst3::IPluginFactory* factory() const { return factory_; }
  // The factory's third version, or null.
  trellis::vst3::IPluginFactory3* factory3() const { return factory3_; }
  const std::string& modulePath() const { return modulePath_; }

 private:
  Module() = default;
  std::string modulePath_;
  void* handle_ = nullptr;
  trellis::vst3::IPluginFactory* factory_ = nullptr;
  trellis::vst3::IPluginFactory3* factory3_ = nullptr;
  bool (*exit_)() = nullptr;
};

}  // namespace vst3Host
