// Creating, driving and destroying one plug-in instance.
#include "host/PluginInstance.h"

#include "host/Streams.h"

namespace clapHost {

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<Module> module, Host& host,
                                                       const std::string& pluginId, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<PluginInstance> {
    if (error)
      *error = why;
    return nullptr;
  };
  // Each failure returns through fail, so error is filled whenever the result is null.
  if (!module)
    return fail("no module");
  const clap_plugin_factory_t* factory = module->pluginFactory();
  if (!factory)
    return fail("module has no plug-in factory");
  std::string id = pluginId;
  if (id.empty()) {
    const auto descriptors = module->pluginDescriptors();
    // An empty id resolves to the first descriptor; a missing descriptor or a null id string is
    // reported as an empty factory.
    if (descriptors.empty() || !descriptors[0] || !descriptors[0]->id)
      return fail("plug-in factory lists no plug-in");
    id = descriptors[0]->id;
  }
  const clap_plugin_t* plugin = factory->create_plugin(factory, host.clap(), id.c_str());
  if (!plugin)
    return fail("create_plugin failed for " + id);
  if (!plugin->init(plugin)) {
    // A plug-in whose init failed is destroyed here, so no instance outlives a failed create.
    plugin->destroy(plugin);
    return fail("init failed for " + id);
  }
  // The instance takes over the module pointer, keeping the library loaded for as long as the
  // plug-in exists.
  return std::unique_ptr<PluginInstance>(new PluginInstance(std::move(module), host, plugin));
}

PluginInstance::PluginInstance(std::shared_ptr<Module> module, Host& host, const clap_plugin_t* plugin)
    : module_(std::move(module)), host_(host), plugin_(plugin) {}

// Teardown goes stop processing, deactivate, destroy; module_ is released only after this body, so
// destroy runs while the library is still loaded.
PluginInstance::~PluginInstance() {
  if (processing_)
    stopProcessing();
  if (active_)
    deactivate();
  plugin_->destroy(plugin_);
}

// Marks the calling thread as the host's audio thread for the duration of one call; the scope
// clears the mark on return, and both branches yield call()'s type.
template <class Call>
auto PluginInstance::onAudioThread(Call call) {
  if (!marksAudioThread)
    return call();
  AudioThreadScope scope(host_);
  return call();
}

bool PluginInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
  // active_ takes the plug-in's answer, so a refused activation leaves the instance inactive.
  active_ = plugin_->activate(plugin_, sampleRate, minFrames, maxFrames);
  return active_;
}

void PluginInstance::deactivate() {
  plugin_->deactivate(plugin_);
  active_ = false;
}

bool PluginInstance::startProcessing() {
  processing_ = onAudioThread([&] { return plugin_->start_processing(plugin_); });
  return processing_;
}

void PluginInstance::stopProcessing() {
  onAudioThread([&] { plugin_->stop_processing(plugin_); });
  // processing_ is cleared whether or not the plug-in's stop did anything.
  processing_ = false;
}

void PluginInstance::reset() {
  onAudioThread([&] { plugin_->reset(plugin_); });
}

clap_process_status PluginInstance::process(const clap_process_t& process) {
  return onAudioThread([&] { return plugin_->process(plugin_, &process); });
}

clap_process_status PluginInstance::process(AudioBuffers& buffers, InputEvents* in, OutputEvents* out,
                                            const clap_event_transport_t* transport,
                                            std::optional<int64_t> steadyTime) {
  // The reused placeholder lists are cleared so events from an earlier block never reach the
  // plug-in.
  if (!in)
    emptyIn_.clear();
  if (!out)
    discardOut_.clear();
  clap_process_t p{};
  // Steady time: with steadyTime_ at 0 and 256 frames, the next block gets 256; an explicit 1000
  // with 128 frames sets steadyTime_ to 1128.
  p.steady_time = steadyTime.value_or(steadyTime_);
  p.frames_count = buffers.frames();
  p.transport = transport;
  p.audio_inputs = buffers.inputs();
  p.audio_outputs = buffers.outputs();
  p.audio_inputs_count = buffers.inputCount();
  p.audio_outputs_count = buffers.outputCount();
  p.in_events = in ? in->clap() : emptyIn_.clap();
  p.out_events = out ? out->clap() : discardOut_.clap();
  // Delegates to the raw overload, which does the audio-thread marking.
  const clap_process_status status = process(p);
  steadyTime_ = p.steady_time + buffers.frames();
  return status;
}

bool PluginInstance::pump() {
  // takeCallbackRequest resets the flag atomically, so a request made during on_main_thread is
  // seen by the next pump.
  if (!host_.takeCallbackRequest())
    return false;
  plugin_->on_main_thread(plugin_);
  return true;
}

uint32_t PluginInstance::paramCount() const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // A missing params extension or a null count entry gives 0 rather than a call.
  return params && params->count ? params->count(plugin_) : 0;
}

std::optional<clap_param_info_t> PluginInstance::paramInfo(uint32_t index) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  clap_param_info_t info{};
  if (!params || !params->get_info || !params->get_info(plugin_, index, &info))
    return std::nullopt;
  return info;
}

std::optional<double> PluginInstance::paramValue(clap_id id) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  double value = 0.0;
  if (!params || !params->get_value || !params->get_value(plugin_, id, &value))
    return std::nullopt;
  return value;
}

std::optional<std::string> PluginInstance::valueToText(clap_id id, double value) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // The zeroed buffer of CLAP_NAME_SIZE bytes and its size are passed, so the plug-in knows the
  // limit it may write to.
  char text[CLAP_NAME_SIZE] = {};
  if (!params || !params->value_to_text || !params->value_to_text(plugin_, id, value, text, sizeof(text)))
    return std::nullopt;
  return std::string(text);
}

std::optional<double> PluginInstance::textToValue(clap_id id, const std::string& text) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  double value = 0.0;
  if (!params || !params->text_to_value || !params->text_to_value(plugin_, id, text.c_str(), &value))
    return std::nullopt;
  return value;
}

void PluginInstance::paramsFlush(InputEvents* in, OutputEvents* out) {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // A null flush entry is the plug-in's fault; the host skips the call rather than crash.
  if (!params || !params->flush)
    return;
  if (!in)
    emptyIn_.clear();
  if (!out)
    discardOut_.clear();
  // Uses the caller's lists when given, else the cleared placeholders; the lambda captures by
  // reference and runs immediately.
  auto flush = [&] { params->flush(plugin_, in ? in->clap() : emptyIn_.clap(), out ? out->clap() : discardOut_.clap()); };
  // An active plug-in is flushed from the audio thread, an inactive one from the main thread.
  if (active_)
    onAudioThread(flush);
  else
    flush();
}

std::optional<std::vector<uint8_t>> PluginInstance::saveState() const {
  const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  OutputStream stream;
  // The stream's bytes are returned only when save reports success; on failure partial output is
  // discarded.
  if (!state || !state->save || !state->save(plugin_, stream.clap()))
    return std::nullopt;
  return stream.bytes();
}

bool PluginInstance::loadState(const std::vector<uint8_t>& bytes) const {
  const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  // The stream reads from the caller's vector, which outlives the load call.
  InputStream stream(bytes);
  return state && state->load && state->load(plugin_, stream.clap());
}

}  // namespace clapHost
