// Hosting one Vantor instance for an offline render.
#include "tools/render/PluginSession.h"

#include "tools/render/RenderError.h"

namespace quillmere::render {

namespace {

constexpr std::size_t kStateBytes = 96;  // twelve little-endian doubles
constexpr int kMaxActivations = 4;       // a restart loop longer than this is a plug-in fault

// The name must equal the plug-in's configuration name exactly. Two main channels with one
// sidechain channel give "2.1-2", and two main channels alone give "2-2".
std::string configurationName(int mainChannels, int sidechainChannels) {
  const std::string main = std::to_string(mainChannels);
  return sidechainChannels > 0 ? main + "." + std::to_string(sidechainChannels) + "-" + main : main + "-" + main;
}

}  // namespace

// The module must load before an instance can be created from it. Each failure throws with the
// loader's own message.
PluginSession::PluginSession(const std::string& modulePath) {
  host_.setIdentity("vantor-render", "Quillmere Audio", "", "4.1.2");
  std::string error;
  module_ = clapHost::Module::load(modulePath, &error);
  if (!module_) throw RenderError("cannot load the plug-in " + modulePath + ": " + error);
  plugin_ = clapHost::PluginInstance::create(module_, host_, "", &error);
  if (!plugin_) throw RenderError("cannot create the plug-in from " + modulePath + ": " + error);
}

// CLAP requires processing to stop before deactivation. The instance is released here, inside the
// destructor body, so it goes before any member, module_ included, is destroyed.
PluginSession::~PluginSession() {
  if (plugin_ && plugin_->isActive()) {
    if (plugin_->isProcessing()) plugin_->stopProcessing();
    plugin_->deactivate();
  }
  plugin_.reset();
}

// This must run before activate: the channel counts it stores size the buffers and ports built
// there. Configurations that cannot be read, or whose names differ, are skipped.
void PluginSession::selectPorts(int mainChannels, int sidechainChannels) {
  const std::string wanted = configurationName(mainChannels, sidechainChannels);
  const auto* configs = plugin_->extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  if (!configs || !configs->count || !configs->get || !configs->select)
    throw RenderError("the plug-in offers no port configurations");
  for (uint32_t i = 0; i < configs->count(plugin_->clap()); ++i) {
    clap_audio_ports_config_t config{};
    if (!configs->get(plugin_->clap(), i, &config) || wanted != config.name) continue;
    if (!configs->select(plugin_->clap(), config.id))
      throw RenderError("the plug-in refused the port configuration " + wanted);
    mainChannels_ = mainChannels;
    sidechainChannels_ = sidechainChannels;
    return;
  }
  throw RenderError("the plug-in has no port configuration " + wanted);
}

void PluginSession::setOfflineRendering(bool offline) {
  const auto* render = plugin_->extension<clap_plugin_render_t>(CLAP_EXT_RENDER);
  // A plug-in without the render extension is acceptable only when realtime mode is requested.
  if (!render || !render->set) {
    if (offline) throw RenderError("the plug-in has no offline render mode");
    return;
  }
  if (!render->set(plugin_->clap(), offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME))
    throw RenderError("the plug-in refused the render mode");
}

// Only a minimum size is enforced here; any content beyond it is left for the plug-in to check.
void PluginSession::loadState(const std::vector<uint8_t>& state) {
  // Longer states carry the A/B compare slot after the values; the plug-in
  // judges those (the live setting is what renders).
  if (state.size() < kStateBytes)
    throw RenderError("a Vantor state is at least " + std::to_string(kStateBytes) + " bytes, this one has " +
                      std::to_string(state.size()));
  if (!plugin_->loadState(state)) throw RenderError("the plug-in refused the state");
}

void PluginSession::loadPreset(const PresetEntry& preset) {
  // The stable extension id is tried before the compatibility id. File presets are loaded by path,
  // and presets inside the plug-in by load key.
  const auto* presetLoad = plugin_->extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
  if (!presetLoad) presetLoad = plugin_->extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD_COMPAT);
  if (!presetLoad || !presetLoad->from_location) throw RenderError("the plug-in cannot load presets");
  const bool loaded =
      preset.isFile()
          ? presetLoad->from_location(plugin_->clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, preset.path.c_str(), nullptr)
          : presetLoad->from_location(plugin_->clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                      preset.loadKey.c_str());
  if (!loaded) throw RenderError("the plug-in refused to load preset " + (preset.isFile() ? preset.path : preset.loadKey));
}

// A single value event at frame 0 is flushed outside process. This applies the change without
// rendering any audio.
void PluginSession::setParameter(const ParamAssignment& assignment) {
  clapHost::InputEvents events;
  events.paramValue(0, assignment.id, assignment.hostValue);
  plugin_->paramsFlush(&events, nullptr);
}

std::vector<uint8_t> PluginSession::saveState() const {
  auto state = plugin_->saveState();
  if (!state) throw RenderError("the plug-in could not save its state");
  return *state;
}

// Restart requests are counted from the host's call log. Comparing counts before and after a step
// shows whether a request arrived during it.
std::size_t PluginSession::restartRequests() const { return host_.calls().count("request_restart"); }

// If a restart request arrives while activating or pumping, the plug-in is deactivated and
// activated again. A fourth attempt that also draws a request throws. The latency kept is the one
// read on the activation that stuck.
void PluginSession::activate(double sampleRate, uint32_t maxFrames) {
  const auto* latency = plugin_->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  for (int attempt = 0;; ++attempt) {
    if (attempt == kMaxActivations) throw RenderError("the plug-in keeps asking for restarts");
    const std::size_t restartsBefore = restartRequests();
    if (!plugin_->activate(sampleRate, 1, maxFrames))
      throw RenderError("the plug-in could not be activated at " + std::to_string(int(sampleRate)) + " Hz");
    // A restart request may arrive directly or through a main-thread callback.
    while (plugin_->pump()) {
    }
    latencySamples_ = latency && latency->get ? latency->get(plugin_->clap()) : 0;
    if (restartRequests() == restartsBefore) break;
    plugin_->deactivate();
  }
  // This count is the baseline for restartRequestedSinceActivate.
  restartsAtActivate_ = restartRequests();
  if (!plugin_->startProcessing()) throw RenderError("the plug-in could not start processing");

  const auto channelCount = static_cast<std::size_t>(mainChannels_ + sidechainChannels_);
  // Each buffer holds maxFrames frames, so processBlock must never be asked for more. The pointer
  // arrays are taken after these vectors are assigned, and reassigning the vectors would leave
  // those pointers dangling.
  inputs_.assign(channelCount, std::vector<double>(maxFrames, 0.0));
  outputs_.assign(static_cast<std::size_t>(mainChannels_), std::vector<double>(maxFrames, 0.0));
  inputPointers_.clear();
  for (auto& channel : inputs_) inputPointers_.push_back(channel.data());
  outputPointers_.clear();
  for (auto& channel : outputs_) outputPointers_.push_back(channel.data());

  // The sidechain is a second input port whose channel pointers follow the main channels in the
  // same pointer array.
  inputPorts_.assign(sidechainChannels_ > 0 ? 2 : 1, clap_audio_buffer_t{});
  inputPorts_[0].data64 = inputPointers_.data();
  inputPorts_[0].channel_count = static_cast<uint32_t>(mainChannels_);
  if (sidechainChannels_ > 0) {
    inputPorts_[1].data64 = inputPointers_.data() + mainChannels_;
    inputPorts_[1].channel_count = static_cast<uint32_t>(sidechainChannels_);
  }
  outputPort_ = clap_audio_buffer_t{};
  outputPort_.data64 = outputPointers_.data();
  outputPort_.channel_count = static_cast<uint32_t>(mainChannels_);
}

bool PluginSession::restartRequestedSinceActivate() const { return restartRequests() != restartsAtActivate_; }

// No input events are sent with a block, and output events are discarded each time. steady_time
// advances by the block length, so consecutive blocks read as contiguous.
void PluginSession::processBlock(uint32_t frames) {
  outputEvents_.clear();
  clap_process_t process{};
  process.steady_time = steadyTime_;
  process.frames_count = frames;
  process.audio_inputs = inputPorts_.data();
  process.audio_inputs_count = static_cast<uint32_t>(inputPorts_.size());
  process.audio_outputs = &outputPort_;
  process.audio_outputs_count = 1;
  process.in_events = noEvents_.clap();
  process.out_events = outputEvents_.clap();
  if (plugin_->process(process) == CLAP_PROCESS_ERROR) throw RenderError("the plug-in failed to process a block");
  steadyTime_ += frames;
}

}  // namespace quillmere::render
