// vantor-render's audio file reader (libsndfile underneath): the input is the
// file. Any bytes give either a RenderError or mono or stereo audio with a
// positive sample rate, channels of equal length and only finite samples
// (a NaN in the input would otherwise run through the whole render). A file
// read successfully also goes through the output format choice.
#include <cmath>
#include <optional>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/render/AudioFile.h"
#include "tools/render/RenderError.h"

using namespace quillmere::render;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = (fuzz::ScratchFolder() / "input.wav").string();
  fuzz::WriteFile(path, {data, size});

  AudioData audio;
  try {
    audio = readAudioFile(path);
  } catch (const RenderError& e) {
    FUZZ_CHECK(*e.what() != '\0', "a refusal must say why");
    return 0;
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("the reader threw something other than a RenderError: ") + e.what());
  }
  FUZZ_CHECK(audio.channelCount() == 1 || audio.channelCount() == 2, "only mono and stereo files are read");
  FUZZ_CHECK(audio.sampleRate > 0 && audio.frameCount() > 0, "a read file has a rate and at least one frame");
  for (const auto& channel : audio.channels) {
    FUZZ_CHECK(channel.size() == audio.frameCount(), "channels of different lengths");
    for (double x : channel) FUZZ_CHECK(std::isfinite(x), "a read file holds a sample that is not finite");
  }
  for (const char* container : {"wav", "flac", "aiff", "ogg"}) {
    for (const std::optional<std::string>& bits : {std::optional<std::string>(), std::optional<std::string>("24")}) {
      try {
        chooseOutputFormat(audio.sndfileFormat, container, bits, audio.channelCount(), audio.sampleRate);
      } catch (const RenderError&) {
      }
    }
  }
  return 0;
}
