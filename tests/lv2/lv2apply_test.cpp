// Debian's lv2apply (lilv-utils) renders a file through the LV2 edition: a
// host that offers no features at all, not even urid:map, runs the plug-in
// one frame per run() and wants one file channel per audio input port,
// sidechains included. Its output equals the CLAP edition's render of the
// same program with the same settings and blocks, and its float output is
// not clipped.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/lv2/ClapReference.h"

namespace lv2Test {
namespace {

namespace fs = std::filesystem;

enum Port : uint32_t { kThreshold = 0, kRatio, kCompensation, kAttack, kRelease, kParallel, kSidechainSwitch = 8 };

// Channels in file order, each `frames` long, as 32-bit float WAV.
bool WriteFloatWav(const fs::path& path, const Channels& channels) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = static_cast<int>(channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const size_t frames = channels[0].size();
  std::vector<float> interleaved(frames * channels.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
  const bool ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)) ==
                  static_cast<sf_count_t>(frames);
  sf_close(file);
  return ok;
}

Channels ReadWav(const fs::path& path, int* format = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  if (format) *format = info.format;
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  Channels out(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < out[0].size(); ++i)
    for (size_t c = 0; c < out.size(); ++c) out[c][i] = interleaved[i * out.size() + c];
  return out;
}

const char* SymbolOf(uint32_t port) {
  static const char* const symbols[] = {"threshold", "ratio",    "compensation", "attack",
                                        "release",   "parallel", "hires",        "detector_hpf",
                                        "sidechain", "impetus",  "auto_makeup",  "meter"};
  return symbols[port];
}

// lv2apply's exit code, with the bundle as the only LV2 folder it searches.
int RunLv2Apply(const fs::path& in, const fs::path& out, const Render& r) {
  std::string command = std::string("env LV2_PATH='") + fs::path(VANTOR_LV2_BUNDLE_DIR).parent_path().string() + "'";
#ifdef LV2APPLY_PRELOAD
  // What lilv and lv2apply themselves leave unfreed is not the module's.
  command += std::string(" LD_PRELOAD='") + LV2APPLY_PRELOAD + "' ASAN_OPTIONS=detect_leaks=0";
#endif
  command += std::string(" '") + LV2APPLY + "' -i '" + in.string() + "' -o '" + out.string() + "'";
  for (const PortChange& c : r.changes)
    command += std::string(" -c ") + SymbolOf(c.port) + " " + std::to_string(c.value);
  command += std::string(" ") + r.uri + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Lv2Apply, RendersWhatTheClapEditionRenders) {
  struct Case {
    const char* name;
    Render render;
    float minPeak;  // the loudest output sample at least
  };
  // Settings go in before the first frame; the sidechain ports are always
  // connected (lv2apply connects every audio port to a file channel).
  const std::vector<PortChange> busy = {{0, kThreshold, -30.0f}, {0, kRatio, 2.0f},   {0, kAttack, 100.0f},
                                        {0, kRelease, 80.0f},    {0, kParallel, 10.0f}};
  std::vector<PortChange> keyed = busy;
  keyed.push_back({0, kSidechainSwitch, 1.0f});
  // +20 dB of makeup lifts the program well past full scale.
  const std::vector<PortChange> loud = {{0, kThreshold, -10.0f}, {0, kCompensation, 20.0f}};
  const Case cases[] = {
      {"stereo", {kStereoUri, true, false, {1}, busy, 12000}, 0.1f},
      {"stereo keyed from the sidechain", {kStereoUri, true, false, {1}, keyed, 12000}, 0.1f},
      {"mono keyed from the sidechain", {kMonoUri, true, false, {1}, keyed, 12000}, 0.1f},
      {"stereo past full scale", {kStereoUri, true, false, {1}, loud, 12000}, 1.5f},
  };
  const fs::path dir = fs::temp_directory_path() / ("vantor-lv2apply-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Render& r = c.render;
    const int channels = std::string(r.uri) == kMonoUri ? 1 : 2;
    // The file holds the main inputs, then the sidechain inputs: the
    // programs the CLAP reference feeds.
    Channels input;
    for (int ch = 0; ch < channels; ++ch) input.push_back(Program(r.frames, static_cast<uint32_t>(ch)));
    for (int ch = 0; ch < channels; ++ch) input.push_back(Program(r.frames, static_cast<uint32_t>(ch + 7)));
    const fs::path in = dir / "in.wav", out = dir / "out.wav";
    ASSERT_TRUE(WriteFloatWav(in, input));
    fs::remove(out);
    ASSERT_EQ(RunLv2Apply(in, out, r), 0);
    int format = 0;
    const Channels lv2 = ReadWav(out, &format);
    EXPECT_EQ(format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    const Channels clap = RenderClap(r);
    ASSERT_EQ(lv2.size(), clap.size());
    float worst = 0.0f, peak = 0.0f, changed = 0.0f;
    for (size_t ch = 0; ch < clap.size(); ++ch) {
      ASSERT_EQ(lv2[ch].size(), clap[ch].size());
      for (size_t i = 0; i < clap[ch].size(); ++i) {
        worst = std::max(worst, std::fabs(lv2[ch][i] - clap[ch][i]));
        peak = std::max(peak, std::fabs(lv2[ch][i]));
        changed = std::max(changed, std::fabs(lv2[ch][i] - input[ch][i]));
      }
    }
    EXPECT_EQ(worst, 0.0f);
    EXPECT_GT(changed, 0.01f) << "the compressor acted on the program";
    EXPECT_GT(peak, c.minPeak);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lv2Test
