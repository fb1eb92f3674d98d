// A plug-in that does nothing but copy its inputs to its outputs, built on the
// same framework and module entry as Vantor, with the same channel
// configurations. The benchmarks run it beside Vantor: its cost per frame is
// what the host path costs before any signal processing.
#include "trellis/clap/IClapPlugin.h"
#include "trellis/clap/InstanceInfo.h"

namespace trellis {

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};

Config MakeConfig() {
  Config c;
  c.channelIOStr = "1-1 1.1-1 1.2-1 2-2 2.1-2 2.2-2";
  c.pluginName = "Pass-through";
  c.productName = "Pass-through";
  c.mfrName = "Quillmere Audio";
  c.vendorVersion = 1 << 16;
  c.uniqueID = FourCharCode("qpth");
  c.mfrID = FourCharCode("Qmra");
  return c;
}

// The processor frame's default ProcessBlock is the copy.
class PassThrough final : public IClapPlugin {
 public:
  explicit PassThrough(const InstanceInfo& info) : IClapPlugin(info, MakeConfig()) {}
};

}  // namespace

const PluginIdentity kPluginIdentity = {
    "com.quillmereaudio.passthrough", "Pass-through", "Quillmere Audio", "https://quillmere.audio", "1.0.0",
    "Copies its inputs to its outputs", kFeatures, "Pass-through Presets",
};

IClapPlugin* MakePlug(const InstanceInfo& info) { return new PassThrough(info); }

}  // namespace trellis
