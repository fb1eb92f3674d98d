// What the benchmarks of the LV2 and VST3 editions share: the settings every
// edition is given, the signal, the per-frame report, and the CLAP edition
// run as the reference each of them is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Host.h"
#include "host/PluginInstance.h"

namespace editionBench {

// One parameter's setting as each edition is sent it: the real value (an
// LV2 control port), normalised (VST3), and what the CLAP edition takes
// (normalised for continuous parameters, the step for stepped ones).
struct Setting {
  uint32_t index;
  float plain;
  double normalized;
  double clap;
};

// Default: threshold -24 dB. Heavy adds "All In", Detector HPF 86 Hz, the
// sidechain, Impetus 50 %, Parallel 30 % and Auto Makeup, as plugin_bench.
std::vector<Setting> Settings(bool heavy);

// A steady tone per port and channel, a little different on each.
float Signal(uint32_t frame, uint32_t port, uint32_t channel);

// Items per second, and `per_frame`: the time of one frame.
void ReportPerFrame(benchmark::State& state, uint32_t frames);

// The CLAP module through the project's host, in one audio-ports
// configuration, with the settings sent, activated for blocks of `frames`,
// processing, its inputs (main, and the sidechain port when asked for)
// filled with Signal.
class ClapReference {
 public:
  // Null when the module cannot be loaded.
  static std::unique_ptr<ClapReference> Start(uint32_t configId, const std::vector<Setting>& settings,
                                              uint32_t channels, bool sidechain, uint32_t frames);
  ClapReference(const ClapReference&) = delete;
  ClapReference& operator=(const ClapReference&) = delete;

  // One block, with no events.
  clap_process_status Process() { return mPlugin->process(*mBuffers); }
  clapHost::AudioBuffers& Buffers() { return *mBuffers; }

 private:
  ClapReference() = default;
  clapHost::Host mHost;
  std::unique_ptr<clapHost::PluginInstance> mPlugin;
  std::unique_ptr<clapHost::AudioBuffers> mBuffers;
};

// Processes blocks of state.range(0) frames through a ClapReference.
void RunClap(benchmark::State& state, uint32_t configId, bool heavy, bool stereo, bool sidechain);

}  // namespace editionBench
