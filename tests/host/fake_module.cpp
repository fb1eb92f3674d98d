// A tiny CLAP module for the host library's tests: one gain plug-in (parameter 0 is the
// gain) and a preset provider offered only under the draft factory id. It reports what it
// sees through the host's log so the tests can check the host's side of each call.
#include "trellis/clap/abi/clap.h"

#include <cstring>
#include <string>

namespace {

// Holds the path given to the entry's init, and deinit clears it; each plug-in's init logs it so
// tests can see which path the host passed.
std::string gModulePath;

// Per-instance state; plugin.plugin_data points back at this struct so every callback can reach it
// through self.
struct GainPlugin {
  clap_plugin_t plugin{};
  const clap_host_t* host = nullptr;
  double gain = 1.0;
  bool active = false;

  // The log extension is looked up on every call, so a host without one just gets no messages.
  void log(clap_log_severity severity, const std::string& text) const {
    const auto* log = static_cast<const clap_host_log_t*>(host->get_extension(host, CLAP_EXT_LOG));
    if (log && log->log)
      log->log(host, severity, text.c_str());
  }
  // A host lacking the thread-check extension counts as not on the audio thread, which makes
  // process log a misbehaviour report.
  bool onAudioThread() const {
    const auto* check = static_cast<const clap_host_thread_check_t*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
    return check && check->is_audio_thread(host);
  }
};

GainPlugin& self(const clap_plugin_t* p) { return *static_cast<GainPlugin*>(p->plugin_data); }

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};
// The id "test.gain" is what createGain matches and what the preset metadata names as its plug-in.
const clap_plugin_descriptor_t kDescriptor = {CLAP_VERSION_INIT, "test.gain", "Test Gain", "Test", "", "", "",
                                              "1.0", "", kFeatures};

// One parameter with id 0, ranging from 0 (left zeroed) to 2 with default 1; get_value reports the
// live gain, which value events in process change, and an unknown index or id returns false.
const clap_plugin_params_t kParams = {
    [](const clap_plugin_t*) -> uint32_t { return 1; },
    [](const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
      if (index != 0)
        return false;
      *info = clap_param_info_t{};
      info->id = 0;
      std::strcpy(info->name, "Gain");
      info->max_value = 2.0;
      info->default_value = 1.0;
      return true;
    },
    [](const clap_plugin_t* p, clap_id id, double* value) {
      if (id != 0)
        return false;
      *value = self(p).gain;
      return true;
    },
    nullptr, nullptr, nullptr};

const clap_plugin_state_t kState = {
    // Saves the gain one byte per write, so a host that ignores short writes loses data.
    [](const clap_plugin_t* p, const clap_ostream_t* stream) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&self(p).gain);
      // Every single-byte write must return exactly 1; a short write or an error fails the save.
      for (std::size_t i = 0; i < sizeof(double); ++i)
        if (stream->write(stream, bytes + i, 1) != 1)
          return false;
      return true;
    },
    [](const clap_plugin_t* p, const clap_istream_t* stream) {
      double value = 0.0;
      auto* bytes = reinterpret_cast<uint8_t*>(&value);
      std::size_t got = 0;
      // A read may return fewer bytes than asked, so it keeps filling the remaining part until all
      // eight bytes of the double arrive; zero or a negative count fails the load and leaves the
      // gain unchanged.
      while (got < sizeof(double)) {
        const int64_t n = stream->read(stream, bytes + got, sizeof(double) - got);
        if (n <= 0)
          return false;
        got += static_cast<std::size_t>(n);
      }
      self(p).gain = value;
      return true;
    }};

clap_process_status process(const clap_plugin_t* p, const clap_process_t* process) {
  GainPlugin& g = self(p);
  if (!g.onAudioThread())
    g.log(CLAP_LOG_HOST_MISBEHAVING, "process off the audio thread");
  // Every core param-value event sets the gain regardless of its param id or time, so the last one
  // in list order wins for the whole block.
  for (uint32_t i = 0; i < process->in_events->size(process->in_events); ++i) {
    const clap_event_header_t* h = process->in_events->get(process->in_events, i);
    if (h->space_id == CLAP_CORE_EVENT_SPACE_ID && h->type == CLAP_EVENT_PARAM_VALUE)
      g.gain = reinterpret_cast<const clap_event_param_value_t*>(h)->value;
  }
  const clap_audio_buffer_t& in = process->audio_inputs[0];
  clap_audio_buffer_t& out = process->audio_outputs[0];
  for (uint32_t c = 0; c < out.channel_count; ++c)
    for (uint32_t f = 0; f < process->frames_count; ++f) {
      // The output port's sample size decides which input pointers are read, so the input port is
      // expected to use the same size.
      if (out.data64)
        out.data64[c][f] = in.data64[c][f] * g.gain;
      else
        out.data32[c][f] = static_cast<float>(in.data32[c][f] * g.gain);
    }
  // A gesture-begin for parameter 0 is offered on every block and the push result is ignored,
  // letting tests see what the host's output list does with it, refusal included.
  clap_event_param_gesture_t gesture{};
  gesture.header = {sizeof(gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0};
  gesture.param_id = 0;
  process->out_events->try_push(process->out_events, &gesture.header);
  return CLAP_PROCESS_CONTINUE;
}

// Only the "test.gain" id creates an instance; the GainPlugin is heap-allocated here and freed by
// destroy.
const clap_plugin_t* createGain(const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
  if (std::strcmp(id, kDescriptor.id) != 0)
    return nullptr;
  auto* g = new GainPlugin;
  g->host = host;
  clap_plugin_t& p = g->plugin;
  p.desc = &kDescriptor;
  p.plugin_data = g;
  p.init = [](const clap_plugin_t* p) {
    self(p).log(CLAP_LOG_INFO, "init " + gModulePath);
    return true;
  };
  p.destroy = [](const clap_plugin_t* p) { delete &self(p); };
  // Returns the assigned value, so activation always reports success.
  p.activate = [](const clap_plugin_t* p, double, uint32_t, uint32_t) { return self(p).active = true; };
  p.deactivate = [](const clap_plugin_t* p) { self(p).active = false; };
  // Asks the host for a main-thread callback, which the host is expected to answer with
  // on_main_thread; that logs a debug line tests can look for.
  p.start_processing = [](const clap_plugin_t* p) {
    self(p).host->request_callback(self(p).host);
    return true;
  };
  p.stop_processing = [](const clap_plugin_t*) {};
  p.reset = [](const clap_plugin_t*) {};
  p.process = process;
  // Only the params and state extensions are offered; any other id gets null.
  p.get_extension = [](const clap_plugin_t*, const char* id) -> const void* {
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
      return &kParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
      return &kState;
    return nullptr;
  };
  p.on_main_thread = [](const clap_plugin_t* p) { self(p).log(CLAP_LOG_DEBUG, "on_main_thread"); };
  return &p;
}

// Reports one plug-in, whose descriptor is at index 0; any other index gives null.
const clap_plugin_factory_t kPluginFactory = {
    [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [](const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &kDescriptor : nullptr; },
    createGain};

const clap_preset_discovery_provider_descriptor_t kProviderDescriptor = {CLAP_VERSION_INIT, "test.presets",
                                                                         "Test Presets", "Test"};

// Per-instance provider data; the indexer is kept so init can declare a location through it.
struct Provider {
  clap_preset_discovery_provider_t provider{};
  const clap_preset_discovery_indexer_t* indexer = nullptr;
};

bool providerMetadata(const clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                      const clap_preset_discovery_metadata_receiver_t* r) {
  // Answers only for the plug-in-kind location with a null location string, which is the one init
  // declares; anything else fails.
  if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location)
    return false;
  const char* names[] = {"Soft", "Hard"};
  const char* keys[] = {"0", "1"};
  const clap_universal_plugin_id_t id = {"clap", "test.gain"};
  // Emits presets "Soft" and "Hard" with load keys "0" and "1", each tied to the gain plug-in's
  // clap id, flagged as factory content and given a creator; if begin_preset returns false the
  // listing stops early but still reports success.
  for (int i = 0; i < 2; ++i) {
    if (!r->begin_preset(r, names[i], keys[i]))
      return true;
    r->add_plugin_id(r, &id);
    r->set_flags(r, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    r->add_creator(r, "Tester");
  }
  return true;
}

const clap_preset_discovery_provider_t* createProvider(const clap_preset_discovery_factory_t*,
                                                       const clap_preset_discovery_indexer_t* indexer,
                                                       const char* id) {
  if (std::strcmp(id, kProviderDescriptor.id) != 0)
    return nullptr;
  auto* prov = new Provider;
  prov->indexer = indexer;
  clap_preset_discovery_provider_t& p = prov->provider;
  p.desc = &kProviderDescriptor;
  p.provider_data = prov;
  // Declares the single factory location and returns the indexer's answer, so a refusal from the
  // host fails init.
  p.init = [](const clap_preset_discovery_provider_t* p) {
    const auto* indexer = static_cast<Provider*>(p->provider_data)->indexer;
    const clap_preset_discovery_location_t location = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory",
                                                       CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    return indexer->declare_location(indexer, &location);
  };
  p.destroy = [](const clap_preset_discovery_provider_t* p) { delete static_cast<Provider*>(p->provider_data); };
  p.get_metadata = providerMetadata;
  p.get_extension = [](const clap_preset_discovery_provider_t*, const char*) -> const void* { return nullptr; };
  return &p;
}

const clap_preset_discovery_factory_t kDiscoveryFactory = {
    [](const clap_preset_discovery_factory_t*) -> uint32_t { return 1; },
    [](const clap_preset_discovery_factory_t*, uint32_t index) {
      return index == 0 ? &kProviderDescriptor : nullptr;
    },
    createProvider};

}  // namespace

// The host finds this entry by symbol; init saves the module path and deinit clears it.
extern "C" __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT,
    [](const char* path) {
      gModulePath = path;
      return true;
    },
    [] { gModulePath.clear(); },
    [](const char* id) -> const void* {
      // The plug-in factory is returned under the standard id.
      if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &kPluginFactory;
      // Only the draft id: hosts must fall back to it.
      if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &kDiscoveryFactory;
      return nullptr;
    }};
