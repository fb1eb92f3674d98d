// Reading and writing audio files with libsndfile.
#include "tools/render/AudioFile.h"

#include "tools/render/AtomicFile.h"
#include "tools/render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace quillmere::render {

namespace {

// This deleter makes the unique_ptr call sf_close on every way out of a function, including each
// throw below.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// tolower is given an unsigned char so that bytes above 127 stay in its defined range.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// This many frames pass through each libsndfile call. The interleaved buffers hold kChunkFrames
// times the channel count doubles.
constexpr std::size_t kChunkFrames = 8192;

// Only the container bits are examined. An unlisted container asks libsndfile for its name and
// falls back to "audio" if that lookup fails.
std::string containerName(int sndfileFormat) {
  switch (sndfileFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return "WAV";
    case SF_FORMAT_FLAC: return "FLAC";
    case SF_FORMAT_AIFF: return "AIFF";
    case SF_FORMAT_OGG: return "OGG";
    default: {
      SF_FORMAT_INFO info{};
      info.format = sndfileFormat & SF_FORMAT_TYPEMASK;
      if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name) return info.name;
      return "audio";
    }
  }
}

}  // namespace

// The whole file is read into one vector of doubles per channel. A file is rejected if it has more
// than two channels, a bad rate, a non-finite sample, a read error or no frames.
AudioData readAudioFile(const std::string& path) {
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    // sf_strerror(nullptr) describes why the last open failed (missing file, unknown format).
    throw RenderError("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  if (info.channels < 1 || info.channels > 2)
    throw RenderError(path + ": " + std::to_string(info.channels) +
                      " channels; only mono and stereo files are supported");
  if (info.samplerate <= 0) throw RenderError(path + ": invalid sample rate");

  AudioData audio;
  audio.sampleRate = info.samplerate;
  audio.sndfileFormat = info.format;
  audio.channels.assign(static_cast<std::size_t>(info.channels), {});
  // The header's frame count is only a hint: a damaged one may claim far more
  // than the file holds, so at most an hour is reserved up front.
  const sf_count_t hint = std::clamp<sf_count_t>(info.frames, 0, sf_count_t(info.samplerate) * 3600);
  for (auto& channel : audio.channels) channel.reserve(static_cast<std::size_t>(hint));

  std::vector<double> interleaved(kChunkFrames * static_cast<std::size_t>(info.channels));
  for (;;) {
    // Reading stops when sf_readf_double returns 0 or less; sf_error afterwards tells the end of
    // the file apart from a failure.
    const sf_count_t got = sf_readf_double(file.get(), interleaved.data(), static_cast<sf_count_t>(kChunkFrames));
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < info.channels; ++c) {
        // Frames are interleaved, so in stereo frame i has its left sample at 2i and its right
        // sample at 2i+1.
        const double x = interleaved[static_cast<std::size_t>(i * info.channels + c)];
        // A float file may hold NaN or infinity; either would spread through
        // the compressor's detector and silence or ruin the whole render.
        if (!std::isfinite(x))
          throw RenderError(path + ": sample " + std::to_string(audio.channels[c].size() + 1) + " of channel " +
                            std::to_string(c + 1) + " is not a finite number");
        audio.channels[c].push_back(x);
      }
    }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    throw RenderError("cannot read " + path + ": " + sf_strerror(file.get()));
  // This catches a file that read cleanly but held zero frames.
  if (audio.frameCount() == 0) throw RenderError(path + ": the file holds no audio");
  return audio;
}

// The container and sample type start as the source's, each option overrides its part, and
// sf_format_check then judges the combination for this channel count and rate.
int chooseOutputFormat(int sourceFormat, const std::optional<std::string>& container,
                       const std::optional<std::string>& bits, int channels, int sampleRate) {
  int major = sourceFormat & SF_FORMAT_TYPEMASK;
  int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  if (container) {
    const std::string name = lower(*container);
    if (name == "wav") major = SF_FORMAT_WAV;
    else if (name == "flac") major = SF_FORMAT_FLAC;
    else if (name == "aiff" || name == "aif") major = SF_FORMAT_AIFF;
    else if (name == "ogg") major = SF_FORMAT_OGG;
    else throw RenderError("unknown output format '" + *container + "' (use wav, flac, aiff or ogg)");
  }
  // Example: container "flac" with bits "24" gives FLAC with PCM_24.
  if (bits) {
    if (major == SF_FORMAT_OGG) throw RenderError("--bits does not apply to OGG Vorbis output");
    const std::string name = lower(*bits);
    if (name == "16") subtype = SF_FORMAT_PCM_16;
    else if (name == "24") subtype = SF_FORMAT_PCM_24;
    else if (name == "32f" || name == "32") subtype = SF_FORMAT_FLOAT;
    else if (name == "64f" || name == "64") subtype = SF_FORMAT_DOUBLE;
    else throw RenderError("unknown sample format '" + *bits + "' (use 16, 24, 32f or 64f)");
  } else if (major == SF_FORMAT_OGG) {
    // An OGG target without --bits always gets Vorbis, whatever sample type the source had.
    subtype = SF_FORMAT_VORBIS;
  }

  SF_INFO probe{};
  probe.channels = channels;
  probe.samplerate = sampleRate;
  probe.format = major | subtype;
  if (sf_format_check(&probe)) return probe.format;
  // A sample type the user asked for explicitly is never replaced; an unsupported one is an error.
  if (bits)
    throw RenderError(containerName(major) + " cannot hold " + *bits + "-bit samples");
  // The source's sample type does not fit the new container (Vorbis into WAV, float
  // into FLAC): 24-bit PCM is the common ground.
  probe.format = major | SF_FORMAT_PCM_24;
  // The fallback keeps the container; for example, a float WAV source written as FLAC becomes
  // 24-bit FLAC.
  if (sf_format_check(&probe)) return probe.format;
  // The message names the combination that was asked for, not the fallback that also failed.
  throw RenderError("cannot write " + describeFormat(major | subtype) + " at " + std::to_string(sampleRate) + " Hz");
}

// The bytes go to the AtomicFile's temporary path. The inner scope closes the handle before commit
// syncs and renames the file. If anything throws, commit is never reached and the AtomicFile
// removes the temporary file.
void writeAudioFile(AtomicFile& file, const AudioData& audio, int sndfileFormat) {
  SF_INFO info{};
  info.channels = audio.channelCount();
  info.samplerate = audio.sampleRate;
  info.format = sndfileFormat;
  const std::string& target = file.targetPath();
  {
    SndfileHandle out(sf_open(file.temporaryPath().c_str(), SFM_WRITE, &info));
    if (!out) throw RenderError("cannot write " + target + ": " + sf_strerror(nullptr));
    // With clipping on, out-of-range samples saturate instead of wrapping when converted to
    // integer PCM.
    sf_command(out.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const std::size_t frames = audio.frameCount();
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    std::vector<double> interleaved(kChunkFrames * channels);
    for (std::size_t start = 0; start < frames; start += kChunkFrames) {
      // The last chunk may be shorter than kChunkFrames.
      const std::size_t count = std::min(kChunkFrames, frames - start);
      for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = audio.channels[c][start + i];
      if (sf_writef_double(out.get(), interleaved.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count))
        throw RenderError("cannot write " + target + ": " + sf_strerror(out.get()));
    }
    sf_write_sync(out.get());
  }
  file.commit();
}

// The result is the container name plus the sample type. Signed and unsigned 8-bit share one text,
// and an unlisted sample type gives the container name alone.
std::string describeFormat(int sndfileFormat) {
  const std::string container = containerName(sndfileFormat);
  switch (sndfileFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return container + " 8-bit";
    case SF_FORMAT_PCM_16: return container + " 16-bit";
    case SF_FORMAT_PCM_24: return container + " 24-bit";
    case SF_FORMAT_PCM_32: return container + " 32-bit";
    case SF_FORMAT_FLOAT: return container + " 32-bit float";
    case SF_FORMAT_DOUBLE: return container + " 64-bit float";
    case SF_FORMAT_VORBIS: return container + " Vorbis";
    default: return container;
  }
}

}  // namespace quillmere::render
