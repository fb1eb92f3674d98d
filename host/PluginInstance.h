// One plug-in instance created through a module's plug-in factory: init on creation,
// and on destruction stop processing, deactivate and destroy as needed. Keeps its module
// loaded for as long as it lives.
#pragma once

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "trellis/clap/abi/clap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clapHost {

class PluginInstance {
public:
  // Null (with `error` filled) when the factory is missing, the id is unknown, or
  // create_plugin or init fails. An empty id picks the factory's first plug-in.
  static std::unique_ptr<PluginInstance> create(std::shared_ptr<Module> module, Host& host,
                                                const std::string& pluginId = "",
                                                std::string* error = nullptr);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  const clap_plugin_t* clap() const { return plugin_; }
  Host& host() { return host_; }
  const clap_plugin_descriptor_t* descriptor() const { return plugin_->desc; }

  // Lifecycle. The audio-thread calls mark the calling thread as the host's audio thread
  // while they run, unless marksAudioThread is false.
  bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void deactivate();
  bool startProcessing();
  void stopProcessing();
  void reset();
  bool isActive() const { return active_; }
  bool isProcessing() const { return processing_; }
  bool marksAudioThread = true;

  // One block. Null event lists are replaced by empty ones; steady time advances by the
  // block length after each call (starting at 0) unless steadyTime is given.
  clap_process_status process(AudioBuffers& buffers, InputEvents* in = nullptr, OutputEvents* out = nullptr,
                              const clap_event_transport_t* transport = nullptr,
                              std::optional<int64_t> steadyTime = std::nullopt);
  clap_process_status process(const clap_process_t& process);

  // Runs on_main_thread if the plug-in asked for a callback; true if it ran.
  bool pump();

  // Typed extension table, or null when the plug-in does not offer it.
  template <class Table>
  const Table* extension(const char* id) const {
    return static_cast<const Table*>(plugin_->get_extension(plugin_, id));
  }

  // Conveniences over the parameters and state extensions; an absent extension or a null
  // entry gives nullopt / false / 0 instead of a call.
  uint32_t paramCount() const;
  std::optional<clap_param_info_t> paramInfo(uint32_t index) const;
  std::optional<double> paramValue(clap_id id) const;
  std::optional<std::string> valueToText(clap_id id, double value) const;
  std::optional<double> textToValue(clap_id id, const std::string& text) const;
  void paramsFlush(InputEvents* in = nullptr, OutputEvents* out = nullptr);
  std::optional<std::vector<uint8_t>> saveState() const;
  bool loadState(const std::vector<uint8_t>& bytes) const;

private:
  PluginInstance(std::shared_ptr<Module> module, Host& host, const clap_plugin_t* plugin);
  template <class Call>
  auto onAudioThread(Call call);

  std::shared_ptr<Module> module_;
  Host& host_;
  const clap_plugin_t* plugin_;
  bool active_ = false;
  bool processing_ = false;
  int64_t steadyTime_ = 0;
  InputEvents emptyIn_;
  OutputEvents discardOut_;
};

}  // namespace clapHost
