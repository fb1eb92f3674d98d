// Loads the built Vantor.clap through the project's own host and offers the
// few steps most tests share: an instance, activation, a block of audio.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

namespace vantorTest {

constexpr const char* kPluginId = "com.quillmereaudio.vantor";

enum Param : clap_id {
  kThreshold = 0, kRatio, kCompensation, kAttack, kRelease, kParallel,
  kHiRes, kDetectorHPF, kSidechain, kImpetus, kAutoMakeup, kMeter, kNumParams
};

std::shared_ptr<clapHost::Module> LoadVantor();

// The state chunk of these values: little-endian doubles in parameter order.
inline std::vector<uint8_t> StateOf(const std::vector<double>& values) {
  std::vector<uint8_t> bytes(values.size() * 8);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// A state different from the defaults in every parameter.
inline const std::vector<double> kCustom = {-24.5, 2, 3.5, 150, 80, 25, 1, 120, 1, 40, 1, 1};

inline double DbToLinear(double db) { return std::pow(10.0, db / 20.0); }
inline double LinearToDb(double x) { return 20.0 * std::log10(x); }

class VantorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates (and inits) the instance; hosts of some tests change extensions first.
  void CreateInstance();
  void Activate(double sampleRate = 48000.0, uint32_t maxFrames = 512);

  // Sets a parameter the way a host does: through an event in a process call
  // of zero frames would be refused by some hosts, so a one-off flush is used.
  void SetParam(clap_id id, double hostValue);
  // Real units for continuous parameters, normalised through the plug-in's range.
  void SetParamReal(clap_id id, double value, double minValue, double maxValue);

  // Runs `blocks` stereo blocks of a constant-amplitude square wave (peak
  // `amplitude`) and returns the peak of the last block's output.
  double SteadyPeak(double amplitude, int blocks = 200, uint32_t frames = 256);

  clapHost::Host host;
  std::shared_ptr<clapHost::Module> module;
  std::unique_ptr<clapHost::PluginInstance> plugin;
};

}  // namespace vantorTest
