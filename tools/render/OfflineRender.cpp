// The block loop of an offline render.
#include "tools/render/OfflineRender.h"

#include <algorithm>

namespace quillmere::render {

AudioData renderThroughPlugin(PluginSession& session, const AudioData& input, const AudioData* sidechain,
                              uint32_t blockFrames, const std::function<void(double)>& progress) {
  const std::size_t frames = input.frameCount();
  const std::size_t latency = session.latencySamples();
  // The extra latency frames push the plug-in's delayed tail out. With 1000 input frames and a
  // latency of 64, 1064 frames are processed.
  const std::size_t totalFrames = frames + latency;
  const int mainChannels = input.channelCount();
  const int sidechainChannels = sidechain ? sidechain->channelCount() : 0;

  AudioData output;
  output.sampleRate = input.sampleRate;
  output.sndfileFormat = input.sndfileFormat;
  output.channels.assign(static_cast<std::size_t>(mainChannels), std::vector<double>(frames, 0.0));

  auto feed = [](const AudioData& source, int channel, double* destination, std::size_t start, std::size_t count) {
    const auto& samples = source.channels[static_cast<std::size_t>(channel)];
    // Past the input's end nothing is copied. The whole block is then filled with zeros, which
    // also covers a sidechain shorter than the input.
    const std::size_t available = start < samples.size() ? std::min(count, samples.size() - start) : 0;
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), available, destination);
    std::fill(destination + available, destination + count, 0.0);  // the latency tail is silence
  };

  for (std::size_t start = 0; start < totalFrames; start += blockFrames) {
    const std::size_t count = std::min<std::size_t>(blockFrames, totalFrames - start);
    // Sidechain channels follow the main ones in the session's input channels, at index
    // mainChannels + c.
    for (int c = 0; c < mainChannels; ++c) feed(input, c, session.inputChannel(c), start, count);
    for (int c = 0; c < sidechainChannels; ++c)
      feed(*sidechain, c, session.inputChannel(mainChannels + c), start, count);

    session.processBlock(static_cast<uint32_t>(count));

    // Output sample start + i belongs to input sample start + i - latency.
    const std::size_t skip = start < latency ? std::min(count, latency - start) : 0;
    for (int c = 0; c < mainChannels; ++c) {
      const double* processed = session.outputChannel(c);
      auto& destination = output.channels[static_cast<std::size_t>(c)];
      // The shifted index keeps each output frame aligned with its input frame. The latency tail
      // exactly fills the output's final frames, so the index never runs past the end.
      for (std::size_t i = skip; i < count; ++i) destination[start + i - latency] = processed[i];
    }
    // The fraction reaches exactly 1.0 after the last block.
    if (progress) progress(double(start + count) / double(totalFrames));
  }
  return output;
}

}  // namespace quillmere::render
