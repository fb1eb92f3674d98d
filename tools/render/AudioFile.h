// Audio files through libsndfile: whole-file reads into 64-bit samples per channel,
// and complete writes through a temporary file, so a failed write leaves nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmere::render {

struct AudioData {
  int sampleRate = 48000;
  std::vector<std::vector<double>> channels;  // one vector per channel, equal lengths
  int sndfileFormat = 0;                      // container | subtype of the source file

  int channelCount() const { return static_cast<int>(channels.size()); }
  std::size_t frameCount() const { return channels.empty() ? 0 : channels[0].size(); }
  double durationSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// Reads a mono or stereo file of any format libsndfile knows. Throws RenderError.
AudioData readAudioFile(const std::string& path);

// The output format: the source's container and sample type unless the user named
// a container ("wav", "flac", "aiff", "ogg") or a sample type ("16", "24", "32f", "64f").
// Throws RenderError for unknown names and for combinations a container cannot hold.
int chooseOutputFormat(int sourceFormat, const std::optional<std::string>& container,
                       const std::optional<std::string>& bits, int channels, int sampleRate);

// Writes the file atomically. PCM outputs clip at full scale instead of wrapping.
class AtomicFile;
void writeAudioFile(AtomicFile& file, const AudioData& audio, int sndfileFormat);

// "WAV 24-bit", "FLAC 16-bit", "OGG Vorbis"...
std::string describeFormat(int sndfileFormat);

}  // namespace quillmere::render
