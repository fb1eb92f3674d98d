// What the VST3 tests share: the built bundle, a deterministic program, and
// one render of a program through Vantor.vst3 (the project's VST3 host) and
// through Vantor.clap (the project's CLAP host) from the same description,
// so the two can be compared sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/vst3/Plugin.h"
#include "tests/support/ClapReferenceRender.h"

namespace vst3Test {

using namespace trellis::vst3;

// Parameter ids: the instance's parameters by index, then the bypass.
enum Param : ParamID {
  kThreshold = 0, kRatio, kCompensation, kAttack, kRelease, kParallel,
  kHiRes, kDetectorHPF, kSidechainSwitch, kImpetus, kAutoMakeup, kMeter,
  kNumParams
};
constexpr ParamID kBypass = 1000;
constexpr ParamID kProgram = 1001;

std::shared_ptr<vst3Host::Module> LoadBundle();
std::unique_ptr<vst3Host::Plugin> MakePlugin(std::shared_ptr<vst3Host::Module> module = nullptr);

// A reproducible test program: tone bursts over noise with a moving level.
std::vector<float> Program(size_t frames, uint32_t seed);

// A parameter point at an absolute frame of the render, as a VST3 host
// sends it (normalized).
struct Point {
  size_t frame;
  ParamID id;
  double normalized;
};

struct Render {
  bool mono = false;
  bool sidechain = false;  // the sidechain bus active and fed
  bool offline = false;
  // Offline in the process data only, as Ardour exports: the set-up says realtime.
  bool offlineInDataOnly = false;
  bool doublePrecision = false;
  std::vector<uint32_t> partition = {256};  // block lengths, repeated
  std::vector<Point> points;
  // The CLAP render only: values at their frames in the CLAP edition's own
  // terms, for what a VST3 point stands for beyond one parameter.
  std::vector<clapReference::Event> clapEvents;
  size_t frames = 24000;
};

// Output channels, each `frames` long, in double whatever the sample size.
using Channels = std::vector<std::vector<double>>;

Channels RenderVst3(const Render& r, uint32_t* latency = nullptr);
Channels RenderClap(const Render& r, uint32_t* latency = nullptr);

// The value a CLAP host sends for a VST3 normalized value: continuous
// parameters unchanged, stepped ones at step min(n, floor(v * (n + 1))).
double ClapValueOf(ParamID id, double normalized);

double MaxDifference(const Channels& a, const Channels& b);

// One process call of `frames` 32-bit frames on a stereo (or mono) plug-in
// whose buses the caller fills; the sidechain bus gets `sidechain` (may be
// empty: zero channels).
struct Block32 {
  explicit Block32(int channels, int frames);
  std::vector<std::vector<float>> in, side, out;
  std::vector<float*> inPtr, sidePtr, outPtr;
  AudioBusBuffers inputs[2]{};
  AudioBusBuffers outputs[1]{};
  ProcessData data{};
  // Points the data at the buffers again (after a test changed them).
  void Wire(int32_t numSamples, bool withSidechain = true);
};

}  // namespace vst3Test
