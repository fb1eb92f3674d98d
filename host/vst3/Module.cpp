/*
 * Loads the bundle's shared object, enters it and keeps its factory; the destructor undoes these
 * steps in reverse order.
 */
#include "host/vst3/Module.h"

#include <dlfcn.h>

#include <filesystem>

namespace vst3Host {

using namespace trellis::vst3;

std::shared_ptr<Module> Module::Load(const std::string& bundlePath, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Module> {
    if (error) *error = why;
    return nullptr;
  };
  const std::filesystem::path bundle(bundlePath);
  // The module file is named after the bundle's stem: /p/Gain.vst3 gives
  // /p/Gain.vst3/Contents/x86_64-linux/Gain.so.
  const std::string modulePath =
      (bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so")).string();
  void* handle = dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return fail(std::string("dlopen: ") + dlerror());
  // All three exports are looked up before ModuleEntry runs, so a module that lacks one is closed
  // without ever being entered.
  auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
  auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
  if (!entry || !exit || !getFactory) {
    dlclose(handle);
    return fail("the module lacks ModuleEntry, ModuleExit or GetPluginFactory");
  }
  if (!entry(handle)) {
    dlclose(handle);
    return fail("ModuleEntry answered false");
  }
  IPluginFactory* factory = getFactory();
  // ModuleEntry has already succeeded at this point, so ModuleExit is called before the file is
  // closed.
  if (!factory) {
    exit();
    dlclose(handle);
    return fail("GetPluginFactory gave no factory");
  }
  std::shared_ptr<Module> module(new Module());
  module->modulePath_ = modulePath;
  module->handle_ = handle;
  module->factory_ = factory;
  module->exit_ = exit;
  void* f3 = nullptr;
  // A factory that does not answer for the third version leaves factory3_ null.
  if (factory->vtbl->queryInterface(factory, reinterpret_cast<const char*>(kIPluginFactory3Iid.bytes), &f3) ==
      kResultOk)
    module->factory3_ = static_cast<IPluginFactory3*>(f3);
  return module;
}

Module::~Module() {
  // The factories are released before ModuleExit and dlclose, because their code lives in the
  // library that dlclose unloads.
  if (factory3_) factory3_->vtbl->release(factory3_);
  if (factory_) factory_->vtbl->release(factory_);
  if (exit_) exit_();
  if (handle_) dlclose(handle_);
}

}  // namespace vst3Host
