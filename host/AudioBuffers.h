// Audio ports for a process call: N input and M output ports with given channel counts,
// owning their samples (32- or 64-bit) and the per-channel pointer arrays CLAP expects.
#pragma once

#include "trellis/clap/abi/clap.h"

#include <cstdint>
#include <vector>

namespace clapHost {

enum class SampleSize { Float32, Float64 };

class AudioBuffers {
public:
  // Each entry of inputChannels/outputChannels is one port's channel count.
  AudioBuffers(std::vector<uint32_t> inputChannels, std::vector<uint32_t> outputChannels,
               uint32_t frames, SampleSize sampleSize = SampleSize::Float32);
  AudioBuffers(const AudioBuffers&) = delete;
  AudioBuffers& operator=(const AudioBuffers&) = delete;

  uint32_t frames() const { return frames_; }
  SampleSize sampleSize() const { return sampleSize_; }

  // Sample access; the pointer of the matching size is valid, the other is null.
  float* input32(uint32_t port, uint32_t channel);
  double* input64(uint32_t port, uint32_t channel);
  float* output32(uint32_t port, uint32_t channel);
  double* output64(uint32_t port, uint32_t channel);

  // Reads and writes in double whatever the sample size.
  double input(uint32_t port, uint32_t channel, uint32_t frame) const;
  double output(uint32_t port, uint32_t channel, uint32_t frame) const;
  void setInput(uint32_t port, uint32_t channel, uint32_t frame, double value);
  // Every output sample set to `value` (e.g. NaN, to see what the plug-in left unwritten).
  void fillOutputs(double value);
  void fillInputs(double value);

  // The CLAP port records; tests may edit them (constant_mask, latency, null data).
  const clap_audio_buffer_t* inputs() const { return inputPorts_.data(); }
  clap_audio_buffer_t* outputs() { return outputPorts_.data(); }
  clap_audio_buffer_t& inputPort(uint32_t port) { return inputPorts_[port]; }
  clap_audio_buffer_t& outputPort(uint32_t port) { return outputPorts_[port]; }
  uint32_t inputCount() const { return static_cast<uint32_t>(inputPorts_.size()); }
  uint32_t outputCount() const { return static_cast<uint32_t>(outputPorts_.size()); }

private:
  struct Side {
    std::vector<std::vector<float>> samples32;   // one vector per channel, all ports
    std::vector<std::vector<double>> samples64;
    std::vector<float*> pointers32;              // per-channel pointers, ports contiguous
    std::vector<double*> pointers64;
    std::vector<uint32_t> firstChannel;          // index of each port's first channel
  };
  void build(Side& side, std::vector<clap_audio_buffer_t>& ports, const std::vector<uint32_t>& channels);
  double sample(const Side& side, uint32_t port, uint32_t channel, uint32_t frame) const;

  uint32_t frames_;
  SampleSize sampleSize_;
  Side in_, out_;
  std::vector<clap_audio_buffer_t> inputPorts_, outputPorts_;
};

}  // namespace clapHost
