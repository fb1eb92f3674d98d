// Owned audio ports for the test host's process calls.
#include "host/AudioBuffers.h"

namespace clapHost {

// build reads frames_ and sampleSize_, which the initializer list has set by then; inputs are
// built before outputs.
AudioBuffers::AudioBuffers(std::vector<uint32_t> inputChannels, std::vector<uint32_t> outputChannels,
                           uint32_t frames, SampleSize sampleSize)
    : frames_(frames), sampleSize_(sampleSize) {
  build(in_, inputPorts_, inputChannels);
  build(out_, outputPorts_, outputChannels);
}

void AudioBuffers::build(Side& side, std::vector<clap_audio_buffer_t>& ports,
                         const std::vector<uint32_t>& channels) {
  // firstChannel is a running sum of the channel counts: ports {2, 1} give firstChannel {0, 2} and
  // a total of 3.
  uint32_t total = 0;
  for (uint32_t c : channels) {
    side.firstChannel.push_back(total);
    total += c;
  }
  // Only the vectors of the chosen size are filled; the other pair stays empty for the object's
  // life.
  const bool wide = sampleSize_ == SampleSize::Float64;
  // Each channel gets its own zeroed vector of frames_ samples.
  for (uint32_t i = 0; i < total; ++i) {
    if (wide) {
      side.samples64.emplace_back(frames_, 0.0);
      side.pointers64.push_back(side.samples64.back().data());
    } else {
      side.samples32.emplace_back(frames_, 0.0f);
      side.pointers32.push_back(side.samples32.back().data());
    }
  }
  // Channel data pointers survive the outer vectors growing (moved vectors keep their
  // buffers); the port records point into the pointer arrays, which are complete by now.
  for (std::size_t p = 0; p < channels.size(); ++p) {
    // Zero-initialized, so latency and constant_mask start at 0 and the data pointer of the other
    // size stays null.
    clap_audio_buffer_t port{};
    port.channel_count = channels[p];
    if (wide)
      port.data64 = side.pointers64.data() + side.firstChannel[p];
    else
      port.data32 = side.pointers32.data() + side.firstChannel[p];
    ports.push_back(port);
  }
}

float* AudioBuffers::input32(uint32_t port, uint32_t channel) {
  // Indexes the flat pointer array by the port's first channel plus channel, with no range check:
  // with ports {2, 1}, port 1 channel 0 is entry 2.
  return sampleSize_ == SampleSize::Float32 ? in_.pointers32[in_.firstChannel[port] + channel] : nullptr;
}
double* AudioBuffers::input64(uint32_t port, uint32_t channel) {
  return sampleSize_ == SampleSize::Float64 ? in_.pointers64[in_.firstChannel[port] + channel] : nullptr;
}
float* AudioBuffers::output32(uint32_t port, uint32_t channel) {
  return sampleSize_ == SampleSize::Float32 ? out_.pointers32[out_.firstChannel[port] + channel] : nullptr;
}
double* AudioBuffers::output64(uint32_t port, uint32_t channel) {
  return sampleSize_ == SampleSize::Float64 ? out_.pointers64[out_.firstChannel[port] + channel] : nullptr;
}

double AudioBuffers::sample(const Side& side, uint32_t port, uint32_t channel, uint32_t frame) const {
  const uint32_t index = side.firstChannel[port] + channel;
  // Reads from whichever storage the sample size selected; a float sample widens to double
  // exactly.
  return sampleSize_ == SampleSize::Float64 ? side.samples64[index][frame] : side.samples32[index][frame];
}

double AudioBuffers::input(uint32_t port, uint32_t channel, uint32_t frame) const {
  return sample(in_, port, channel, frame);
}

double AudioBuffers::output(uint32_t port, uint32_t channel, uint32_t frame) const {
  return sample(out_, port, channel, frame);
}

void AudioBuffers::setInput(uint32_t port, uint32_t channel, uint32_t frame, double value) {
  const uint32_t index = in_.firstChannel[port] + channel;
  // In 32-bit mode the value is narrowed to float, so a later input() may not return exactly what
  // was set.
  if (sampleSize_ == SampleSize::Float64)
    in_.samples64[index][frame] = value;
  else
    in_.samples32[index][frame] = static_cast<float>(value);
}

namespace {
// Converts value once per sample to the element type of the channel vectors.
template <class Channels>
void fill(Channels& channels, double value) {
  for (auto& channel : channels)
    for (auto& s : channel)
      s = static_cast<typename Channels::value_type::value_type>(value);
}
}  // namespace

void AudioBuffers::fillOutputs(double value) {
  // Both sizes are filled; the unused one is empty, so its loop does nothing.
  fill(out_.samples32, value);
  fill(out_.samples64, value);
}

void AudioBuffers::fillInputs(double value) {
  fill(in_.samples32, value);
  fill(in_.samples64, value);
}

}  // namespace clapHost
