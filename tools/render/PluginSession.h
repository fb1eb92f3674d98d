// One Vantor instance hosted the way a DAW hosts it: the module loaded through its
// entry, a port configuration chosen before activation, parameters, presets and state
// set while inactive, then activate (with restarts honoured) and 64-bit processing.
#pragma once

#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "tools/render/ParamAssignment.h"
#include "tools/render/PresetCatalog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::render {

class PluginSession {
public:
  // Loads the module and creates the instance. Throws RenderError.
  explicit PluginSession(const std::string& modulePath);
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  const std::shared_ptr<clapHost::Module>& module() const { return module_; }
  clapHost::PluginInstance& plugin() { return *plugin_; }

  // Everything below until activate() must run while the instance is inactive.

  // Picks the configuration named "1-1", "2.1-2"... for these channel counts.
  void selectPorts(int mainChannels, int sidechainChannels);
  void setOfflineRendering(bool offline);
  // Exactly the 96-byte state chunk; throws for any other size or a refused load.
  void loadState(const std::vector<uint8_t>& state);
  // Through "clap.preset-load/2" with the plug-in location and the load key.
  void loadPreset(const PresetEntry& preset);
  void setParameter(const ParamAssignment& assignment);
  std::vector<uint8_t> saveState() const;

  // Activates for this rate and block size; if the plug-in asks for a restart
  // (its latency changed while activating) it is deactivated and activated again.
  void activate(double sampleRate, uint32_t maxFrames);
  uint32_t latencySamples() const { return latencySamples_; }
  // True when the plug-in asked for a restart after activation (output alignment
  // would no longer hold for the rest of the render).
  bool restartRequestedSinceActivate() const;

  // Sample buffers for one block: inputs are the main channels then the sidechain's.
  double* inputChannel(int index) { return inputs_[static_cast<std::size_t>(index)].data(); }
  const double* outputChannel(int index) const { return outputs_[static_cast<std::size_t>(index)].data(); }
  void processBlock(uint32_t frames);

private:
  std::size_t restartRequests() const;

  clapHost::Host host_;  // first member: outlives the instance that refers to it
  std::shared_ptr<clapHost::Module> module_;
  std::unique_ptr<clapHost::PluginInstance> plugin_;

  int mainChannels_ = 2;
  int sidechainChannels_ = 0;
  uint32_t latencySamples_ = 0;
  std::size_t restartsAtActivate_ = 0;
  int64_t steadyTime_ = 0;

  std::vector<std::vector<double>> inputs_, outputs_;
  std::vector<double*> inputPointers_, outputPointers_;
  std::vector<clap_audio_buffer_t> inputPorts_;
  clap_audio_buffer_t outputPort_{};
  clapHost::InputEvents noEvents_;
  clapHost::OutputEvents outputEvents_;
};

}  // namespace quillmere::render
