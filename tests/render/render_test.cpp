// vantor-render end to end: its output against the plug-in hosted directly, latency
// compensation, presets and parameters reaching the plug-in, output formats, the
// demo, and every refusal leaving no file behind.
#include "tests/render/RenderToolRunner.h"

#include "plugin/presets/UserPresetFolder.h"

#include "host/AudioBuffers.h"
#include "host/Events.h"
#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

namespace renderTest {
namespace {

// The tool lists and loads user presets from XDG_DATA_HOME: every run in
// this program looks into a scratch folder instead of the user's own.
const std::string kDataHome = [] {
  // Runs during static initialization, so the variable is set before any test spawns the tool; the
  // pid keeps test programs running at the same time apart.
  const std::string path = std::filesystem::temp_directory_path() / ("vantor-render-data-" + std::to_string(::getpid()));
  setenv("XDG_DATA_HOME", path.c_str(), 1);
  return path;
}();

// Matches Audio's default sampleRate, so files from testSignal are written at this rate, and the
// direct host activates at it.
constexpr int kRate = 48000;
// Twelve parameters stored as 8-byte doubles: 12 * 8 = 96.
constexpr std::size_t kStateBytes = 96;

// These ids double as indexes into the saved state, which keeps the parameters in the order of the
// preset listing below: Threshold 0, Ratio 1, HiRes 6, SC 8.
enum Param : clap_id { kThreshold = 0, kRatio = 1, kHiRes = 6, kSidechain = 8 };

// Bursts of tone and noise at changing levels, so the compressor has work to do.
Audio testSignal(int channels, std::size_t frames, unsigned seed) {
  // A fixed seed makes each signal, and so each failure, reproducible.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  Audio audio;
  audio.channels.assign(static_cast<std::size_t>(channels), std::vector<double>(frames));
  for (std::size_t i = 0; i < frames; ++i) {
    // Integer division switches the level every 1500 frames: frames 0-1499 at 0.05, 1500-2999 at
    // 0.9, and so on.
    const double level = (i / 1500) % 2 ? 0.9 : 0.05;
    // Channel c carries a tone at 220 + 110c Hz (220 Hz, then 330 Hz) plus noise; the sum never
    // exceeds 0.9 * (0.7 + 0.3) = 0.9 in magnitude, so nothing clips.
    for (int c = 0; c < channels; ++c)
      audio.channels[static_cast<std::size_t>(c)][i] =
          level * (0.7 * std::sin(2 * M_PI * (220.0 + 110 * c) * double(i) / kRate) + 0.3 * noise(random));
  }
  return audio;
}

// Reads the state file as raw native doubles. A wrong size is recorded but still returns size/8
// values, which the callers' size checks then catch; a missing file gives none.
std::vector<double> stateValues(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), kStateBytes) << path;
  std::vector<double> values(bytes.size() / sizeof(double));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
  return values;
}

// Returns major format OR subtype; 0 for an unreadable file never equals an expected combination.
int fileFormat(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return info.format;
}

// What a host gets when it drives the plug-in itself: same configuration, same
// parameters, same block sizes, 64-bit buffers.
Audio processDirectly(const Audio& input, const Audio* sidechain, uint32_t blockFrames,
                      const std::vector<std::pair<clap_id, double>>& hostValues) {
  clapHost::Host host;
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  EXPECT_TRUE(module) << error;
  auto plugin = clapHost::PluginInstance::create(module, host, "", &error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};

  const auto mainChannels = static_cast<uint32_t>(input.channels.size());
  const auto sidechainChannels = sidechain ? static_cast<uint32_t>(sidechain->channels.size()) : 0u;
  // Port-configuration names look like main.sidechain-output: stereo with a mono sidechain is
  // "2.1-2", mono alone "1-1".
  const std::string wanted = std::to_string(mainChannels) +
                             (sidechain ? "." + std::to_string(sidechainChannels) : "") + "-" +
                             std::to_string(mainChannels);
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  bool selected = false;
  // selected ends true only if a config with that exact name exists and select accepted it.
  for (uint32_t i = 0; configs && i < configs->count(plugin->clap()); ++i) {
    clap_audio_ports_config_t config{};
    if (configs->get(plugin->clap(), i, &config) && wanted == config.name)
      selected = configs->select(plugin->clap(), config.id);
  }
  EXPECT_TRUE(selected) << wanted;

  clapHost::InputEvents events;
  // Values are queued at time 0 and flushed before activation, so they hold from the first sample.
  for (auto [id, value] : hostValues) events.paramValue(0, id, value);
  plugin->paramsFlush(&events, nullptr);
  // Minimum block 1 and maximum blockFrames, since the last block is shorter.
  EXPECT_TRUE(plugin->activate(kRate, 1, blockFrames));
  // Nothing here compensates latency, so the plug-in must report none for a sample-by-sample
  // comparison with the tool to hold.
  EXPECT_EQ(plugin->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY)->get(plugin->clap()), 0u);
  EXPECT_TRUE(plugin->startProcessing());

  std::vector<uint32_t> inputPorts = {mainChannels};
  if (sidechain) inputPorts.push_back(sidechainChannels);
  Audio output;
  output.channels.assign(mainChannels, std::vector<double>(input.frames()));
  // With 9001 frames and 256-frame blocks: 35 full blocks cover 8960 frames and a last block of 41
  // follows.
  for (std::size_t start = 0; start < input.frames(); start += blockFrames) {
    const auto count = static_cast<uint32_t>(std::min<std::size_t>(blockFrames, input.frames() - start));
    // Fresh 64-bit buffers per block, so the input reaches the plug-in with no rounding to float.
    clapHost::AudioBuffers buffers(inputPorts, {mainChannels}, count, clapHost::SampleSize::Float64);
    for (uint32_t i = 0; i < count; ++i) {
      for (uint32_t c = 0; c < mainChannels; ++c) buffers.setInput(0, c, i, input.channels[c][start + i]);
      for (uint32_t c = 0; c < sidechainChannels; ++c) buffers.setInput(1, c, i, sidechain->channels[c][start + i]);
    }
    plugin->process(buffers);
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t c = 0; c < mainChannels; ++c) output.channels[c][start + i] = buffers.output(0, c, i);
  }
  // Shut down in the reverse order of startProcessing and activate.
  plugin->stopProcessing();
  plugin->deactivate();
  return output;
}

// ---------------------------------------------------------------------------

struct DirectCase {
  const char* name;
  int channels;
  int sidechainChannels;
  uint32_t blockFrames;
};

// Makes gtest show the case name rather than raw bytes in failure messages.
void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }

class RenderMatchesDirectHosting : public ::testing::TestWithParam<DirectCase> {};

TEST_P(RenderMatchesDirectHosting, BitIdenticalForDoubleWav) {
  const DirectCase& c = GetParam();
  ScratchDirectory dir;
  const std::size_t frames = 9001;  // not a multiple of any block size: the last block is short
  const Audio input = testSignal(c.channels, frames, 7);
  // A double WAV keeps every sample exact, so the tool reads the same numbers this test hands
  // processDirectly.
  writeWav(dir.file("in.wav"), input, SF_FORMAT_DOUBLE);
  std::vector<std::string> args = {"--quiet", "--block", std::to_string(c.blockFrames), "--set", "Threshold=-24",
                                   "--set", "ratio=8:1", dir.file("in.wav"), dir.file("out.wav")};
  Audio sidechain;
  // The direct host gets 0.6 for Threshold, the value this test pairs with -24 dB, and 1.0 for
  // Ratio, paired with 8:1.
  std::vector<std::pair<clap_id, double>> hostValues = {{kThreshold, (60.0 - 24.0) / 60.0}, {kRatio, 1.0}};
  if (c.sidechainChannels > 0) {
    // A loud sidechain over a quiet main input: only the sidechain can cause reduction.
    sidechain = testSignal(c.sidechainChannels, frames, 11);
    writeWav(dir.file("sc.wav"), sidechain, SF_FORMAT_DOUBLE);
    // Options go before the positional input and output files.
    args.insert(args.begin(), {"--sidechain", dir.file("sc.wav")});
    hostValues.push_back({kSidechain, 1.0});  // the tool switches it on for a sidechain file
  }

  const ToolResult result = runRenderTool(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "") << "--quiet prints nothing";
  EXPECT_EQ(fileFormat(dir.file("out.wav")), SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << "the input's format is kept";

  const Audio rendered = readAudio(dir.file("out.wav"));
  const Audio expected = processDirectly(input, c.sidechainChannels ? &sidechain : nullptr, c.blockFrames, hostValues);
  ASSERT_EQ(rendered.channels.size(), expected.channels.size());
  bool changed = false;
  for (std::size_t ch = 0; ch < expected.channels.size(); ++ch) {
    ASSERT_EQ(rendered.channels[ch].size(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
      // Exact equality: any difference in rounding between the two paths fails here.
      ASSERT_EQ(rendered.channels[ch][i], expected.channels[ch][i]) << "channel " << ch << " sample " << i;
      // Output exactly equal to input would also match a plug-in that does nothing, so at least
      // one sample must move by more than 1e-3.
      changed = changed || std::fabs(rendered.channels[ch][i] - input.channels[ch][i]) > 1e-3;
    }
  }
  EXPECT_TRUE(changed) << "the settings should compress this signal audibly";
}

// Each layout uses a different block size; the lambda turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(Layouts, RenderMatchesDirectHosting,
                         ::testing::Values(DirectCase{"Mono", 1, 0, 256}, DirectCase{"Stereo", 2, 0, 300},
                                           DirectCase{"StereoWithMonoSidechain", 2, 1, 128},
                                           DirectCase{"MonoWithStereoSidechain", 1, 2, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct LatencyCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.name; }

class LatencyCompensation : public ::testing::TestWithParam<LatencyCase> {};

// HiRes adds the converters' latency; the tool must remove exactly that much.
// The click is band-limited (a short Hann pulse): the converters' minimum-phase
// filters delay every frequency in the audio band by the reported latency, but
// smear a full-band single-sample impulse around it.
TEST_P(LatencyCompensation, ImpulseComesOutAtItsInputPosition) {
  ScratchDirectory dir;
  const std::size_t frames = 12000, impulseAt = 3001;
  const int halfWidth = 16;
  Audio input;
  input.channels.assign(1, std::vector<double>(frames, 0.0));
  for (int k = -halfWidth; k <= halfWidth; ++k)  // below the default threshold: passes unchanged in level
    input.channels[0][impulseAt + k] = 0.5 * 0.5 * (1.0 + std::cos(M_PI * k / (halfWidth + 1)));
  writeWav(dir.file("in.wav"), input, SF_FORMAT_DOUBLE);

  std::vector<std::string> args = GetParam().options;
  // 12000 frames make twelve full 1000-frame blocks.
  args.insert(args.end(), {"--block", "1000", dir.file("in.wav"), dir.file("out.wav")});
  const ToolResult result = runRenderTool(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;

  unsigned latency = 0;
  const auto at = result.out.find("latency:");
  ASSERT_NE(at, std::string::npos) << result.out;
  // These runs are not --quiet, so stdout carries the latency; the number after the 8 characters
  // of "latency:" is parsed, and a failed parse leaves 0, caught next.
  std::istringstream(result.out.substr(at + 8)) >> latency;
  EXPECT_GT(latency, 0u) << "HiRes should report the converters' latency";

  const Audio output = readAudio(dir.file("out.wav"));
  ASSERT_EQ(output.frames(), frames);
  const auto& samples = output.channels[0];
  // Largest magnitude; on ties max_element keeps the first.
  const auto peak = std::max_element(samples.begin(), samples.end(),
                                     [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  // The peak exactly at 3001 in a 12000-frame file means the output was shifted back by exactly
  // the reported latency.
  EXPECT_EQ(static_cast<std::size_t>(peak - samples.begin()), impulseAt);
  EXPECT_NEAR(std::fabs(*peak), 0.5, 0.005);
}

INSTANTIATE_TEST_SUITE_P(HiResModes, LatencyCompensation,
                         ::testing::Values(LatencyCase{"OfflineForcesHiRes", {"--offline"}},
                                           LatencyCase{"HiResSetInRealtime", {"--set", "HiRes=on"}},
                                           // The preset brings HiRes; its dynamics are set aside so
                                           // the pulse keeps its shape.
                                           LatencyCase{"HiResPreset",
                                                       {"--preset", "HiRes Power Bass 1", "--set", "Threshold=0",
                                                        "--set", "Compensation=0", "--set", "Impetus=0", "--set",
                                                        "Auto Makeup=Off"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

class RenderToolTest : public ::testing::Test {
protected:
  // The fixture's dir is built before SetUp, so each test starts with a 0.1-second stereo 24-bit
  // in.wav (4800 frames at 48 kHz).
  void SetUp() override { writeWav(dir.file("in.wav"), testSignal(2, 4800, 3), SF_FORMAT_PCM_24); }

  // Renders in.wav with the options, saving the state after processing.
  std::vector<double> stateAfter(std::vector<std::string> options) {
    // Options are taken by value so the fixed tail can be appended; positional files come last.
    // EXPECT rather than ASSERT lets it still return whatever state was written.
    options.insert(options.end(), {"--quiet", "--save-state", dir.file("state.bin"), dir.file("in.wav"),
                                   dir.file("out.wav")});
    const ToolResult result = runRenderTool(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return stateValues(dir.file("state.bin"));
  }

  ScratchDirectory dir;
};

TEST_F(RenderToolTest, SetAndPresetReachThePlugin) {
  EXPECT_EQ(stateAfter({"--set", "Threshold=-20"})[kThreshold], -20.0);

  // "Drums Kick Control": Thr -21.31, Ratio 12:1, Comp 0, Attack 63.99, Release 25.17,
  // Parallel 0, HiRes Off, HPF 10, SC Off, Impetus 12.37, Auto Makeup On, Meter Gain Red.
  const std::vector<double> kickControl = {-21.31, 2, 0, 63.99, 25.17, 0, 0, 10, 0, 12.37, 1, 1};
  // The same preset by name and by its key, 12, the number shown in the listing.
  for (const std::string preset : {"Drums Kick Control", "12"}) {
    const std::vector<double> state = stateAfter({"--preset", preset});
    ASSERT_EQ(state.size(), kickControl.size());
    for (std::size_t i = 0; i < state.size(); ++i) EXPECT_NEAR(state[i], kickControl[i], 1e-9) << preset << " param " << i;
  }

  // --set applies after the preset; texts and names are matched without regard to case.
  const std::vector<double> state = stateAfter(
      {"--preset", "Drums Kick Control", "--set", "RATIO=All In", "--set", "auto makeup=off", "--set", "Attack=100 us"});
  // Uppercase RATIO still finds the parameter; 'All In' is stored as 4.
  EXPECT_EQ(state[kRatio], 4.0);
  // Index 10 is Auto Makeup.
  EXPECT_EQ(state[10], 0.0);
  // Index 3 is Attack; '100 us' stores 100.
  EXPECT_NEAR(state[3], 100.0, 1e-9);
  // Threshold keeps the preset's value, as --set touched only the other three.
  EXPECT_NEAR(state[kThreshold], -21.31, 1e-9);

  // Detector HPF reads "Off" at its lowest value: the name and the number both set it.
  for (const auto& [text, hz] : {std::pair{"OFF", 10.0}, {"10 Hz", 10.0}, {"10", 10.0}, {"11 hz", 11.0},
                                 {"200 Hz", 200.0}}) {
    // Index 7 is Detector HPF; 'OFF' and '10 Hz' store the same 10.
    EXPECT_NEAR(stateAfter({"--set", std::string("Detector HPF=") + text})[7], hz, 1e-9) << text;
  }
}

TEST_F(RenderToolTest, StateFileRoundTrips) {
  // kStateBytes equals the vector's 12 * 8 bytes, so the whole vector is written.
  const std::vector<double> values = {-33.3, 3, 4.5, 120, 80, 25, 0, 40, 0, 10, 1, 0};
  std::ofstream(dir.file("saved.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(kStateBytes));
  const std::vector<double> state = stateAfter({"--state", dir.file("saved.bin")});
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(state[i], values[i], 1e-9) << "param " << i;
}

TEST_F(RenderToolTest, ListsFactoryPresetsWithTheirKeys) {
  const ToolResult result = runRenderTool({"--list-presets"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> lines;
  std::istringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Factory presets have keys 0 to 94, one line each.
  ASSERT_EQ(lines.size(), 95u);
  EXPECT_EQ(lines.front(), "0\tEmpty");
  EXPECT_EQ(lines[12], "12\tDrums Kick Control");
  EXPECT_EQ(lines.back(), "94\tGuitar - A Distressing Baritone");
}

TEST_F(RenderToolTest, UserPresetsByNameOrFileAfterTheFactoryOnes) {
  // User presets live under the scratch XDG_DATA_HOME in this subfolder, so nothing from the
  // user's own data is seen.
  const std::filesystem::path folder = std::filesystem::path(kDataHome) / "Quillmere Audio" / "Vantor" / "Presets";
  const std::vector<double> values = {-21.31, 2, 0, 63.99, 25.17, 0, 0, 10, 0, 12.37, 1, 1};
  quillmere::presets::UserPreset preset{"My Kick", {}};
  std::copy(values.begin(), values.end(), preset.values.begin());
  const auto saved = quillmere::presets::WriteUserPresetFile(folder, preset);
  ASSERT_TRUE(saved);
  // A file with the preset extension but unreadable content, to check that listing survives it and
  // loading refuses it.
  const std::string broken = (folder / "broken.vantorpreset").string();
  std::ofstream(broken) << "not a preset";

  const ToolResult list = runRenderTool({"--list-presets"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> lines;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // 95 factory lines plus the two user files; user presets are listed by full path instead of a
  // key, after the factory ones.
  ASSERT_EQ(lines.size(), 97u);
  EXPECT_EQ(lines[94], "94\tGuitar - A Distressing Baritone");
  EXPECT_EQ(lines[95], saved->string() + "\tMy Kick");
  EXPECT_EQ(lines[96], broken + "\tbroken (unreadable)");

  // A user preset loads both by its name and by its path.
  for (const std::string& choice : {std::string("My Kick"), saved->string()}) {
    const std::vector<double> state = stateAfter({"--preset", choice});
    ASSERT_EQ(state.size(), values.size());
    for (std::size_t i = 0; i < state.size(); ++i) EXPECT_NEAR(state[i], values[i], 1e-9) << choice << " param " << i;
  }
  const ToolResult refused = runRenderTool({"--preset", broken, dir.file("in.wav"), dir.file("out.wav")});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find("is not a readable Vantor preset file"), std::string::npos) << refused.err;
  // Deletes the scratch data home so user presets do not leak into other tests' listings.
  std::filesystem::remove_all(kDataHome);
}

// The output name ends in .x, so the format can come only from the input or the options.
TEST_F(RenderToolTest, OutputFormatFollowsInputUnlessChosen) {
  struct Case {
    std::vector<std::string> options;
    int format;
  };
  // Without options the input's 24-bit WAV is kept; AIFF also keeps the input's 24 bits; Ogg uses
  // Vorbis.
  const Case cases[] = {
      {{}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {{"--bits", "32f"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {{"--format", "flac", "--bits", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {{"--format", "aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
      {{"--format", "ogg"}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--quiet", dir.file("in.wav"), dir.file("out.x")});
    const ToolResult result = runRenderTool(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fileFormat(dir.file("out.x")), c.format) << ::testing::PrintToString(c.options);
    // Every format holds all 4800 frames of the input.
    EXPECT_EQ(readAudio(dir.file("out.x")).frames(), 4800u);
  }
}

TEST_F(RenderToolTest, DemoWritesMixRenderAndPlot) {
  // The tool creates the demo subfolder inside the scratch directory.
  const ToolResult result = runRenderTool({"--demo", dir.file("demo")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("BussComp Los Angeles"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(dir.file("demo/demo-plot.png")), std::string::npos) << result.out;

  const Audio input = readAudio(dir.file("demo/demo-input.wav"));
  const Audio output = readAudio(dir.file("demo/demo-output.wav"));
  EXPECT_EQ(input.channels.size(), 2u);
  // About eight seconds of audio, judged from frames over sample rate.
  EXPECT_NEAR(double(input.frames()) / input.sampleRate, 8.0, 0.5);
  EXPECT_EQ(output.frames(), input.frames());
  std::ifstream plot(dir.file("demo/demo-plot.png"), std::ios::binary);
  char signature[8] = {};
  plot.read(signature, 8);
  // Bytes 1 to 3 of a PNG file's fixed signature spell PNG.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  // The scratch destructor removes only top-level entries, so the subfolder is emptied and removed
  // here.
  for (const char* name : {"demo-input.wav", "demo-output.wav", "demo-plot.png"}) std::remove(dir.file(std::string("demo/") + name).c_str());
  ::rmdir(dir.file("demo").c_str());
}

// ---------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  std::vector<std::string> options;  // "@" is replaced by the scratch directory
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RenderToolRefuses : public ::testing::TestWithParam<ErrorCase> {};

// Builds one fixture file for each refusal, then checks that the failing run leaves the directory
// listing exactly as it was.
TEST_P(RenderToolRefuses, WithOneLineAndNoOutput) {
  ScratchDirectory dir;
  writeWav(dir.file("in.wav"), testSignal(2, 4800, 5), SF_FORMAT_PCM_16);
  // 4000 frames against in.wav's 4800, for the sidechain length check.
  writeWav(dir.file("short-sc.wav"), testSignal(1, 4000, 6), SF_FORMAT_PCM_16);
  Audio otherRate = testSignal(1, 4800, 6);
  otherRate.sampleRate = 44100;
  writeWav(dir.file("rate-sc.wav"), otherRate, SF_FORMAT_PCM_16);
  writeWav(dir.file("surround.wav"), testSignal(3, 4800, 6), SF_FORMAT_PCM_16);
  Audio withNaN = testSignal(2, 4800, 6);
  // Index 99 of the second channel; the tool counts from 1, reporting sample 100 of channel 2.
  withNaN.channels[1][99] = std::numeric_limits<double>::quiet_NaN();
  writeWav(dir.file("nan.wav"), withNaN, SF_FORMAT_FLOAT);
  std::ofstream(dir.file("text.wav")) << "this is not audio\n";
  // 95 bytes, one short of kStateBytes.
  std::ofstream(dir.file("state95.bin"), std::ios::binary) << std::string(95, '\0');
  // Snapshot before the run; a partial output or a leftover temporary file would show up as an
  // extra name.
  const auto before = dir.entries();

  std::vector<std::string> args;
  for (std::string option : GetParam().options) {
    // Replaces only the first '@'; each option here holds at most one.
    if (const auto at = option.find('@'); at != std::string::npos) option.replace(at, 1, dir.path());
    args.push_back(option);
  }
  const ToolResult result = runRenderTool(args);
  EXPECT_NE(result.exitCode, 0);
  // rfind at position 0 returning 0 means stderr begins with the tool's prefix.
  EXPECT_EQ(result.err.rfind("vantor-render: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // Exactly one newline: the refusal is one line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  auto after = dir.entries();
  // Sorted because readdir order may differ between the two listings.
  std::sort(after.begin(), after.end());
  auto expected = before;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected) << "no output and no temporary file may remain";
}

// Relative to the scratch directory once '@' is replaced.
const std::string kIn = "@/in.wav", kOut = "@/out.wav";

// Key 95 is refused since factory keys end at 94; 'Thresh' shows that a prefix is not accepted as
// a name.
INSTANTIATE_TEST_SUITE_P(
    Errors, RenderToolRefuses,
    ::testing::Values(
        ErrorCase{"MissingInput", {"@/missing.wav", kOut}, "cannot read"},
        ErrorCase{"NotAudio", {"@/text.wav", kOut}, "cannot read"},
        ErrorCase{"ThreeChannels", {"@/surround.wav", kOut}, "only mono and stereo"},
        ErrorCase{"NaNSample", {"@/nan.wav", kOut}, "sample 100 of channel 2 is not a finite number"},
        ErrorCase{"NaNSidechain", {"--sidechain", "@/nan.wav", kIn, kOut}, "is not a finite number"},
        ErrorCase{"UnknownPreset", {"--preset", "Drums Kick", kIn, kOut}, "unknown preset 'Drums Kick'"},
        ErrorCase{"PresetKeyOutOfRange", {"--preset", "95", kIn, kOut}, "unknown preset '95'"},
        ErrorCase{"UnknownParameter", {"--set", "Thresh=-20", kIn, kOut}, "unknown parameter 'Thresh'"},
        ErrorCase{"MissingEquals", {"--set", "Threshold", kIn, kOut}, "PARAM=VALUE"},
        ErrorCase{"TextForContinuous", {"--set", "Threshold=loud", kIn, kOut}, "Threshold needs a number in dB"},
        ErrorCase{"WrongUnit", {"--set", "Release=100 Hz", kIn, kOut}, "Release needs a number"},
        ErrorCase{"OutOfRange", {"--set", "Threshold=-80", kIn, kOut}, "outside"},
        ErrorCase{"BelowANamedEnd", {"--set", "Detector HPF=5 Hz", kIn, kOut}, "outside Off .. 200 Hz"},
        ErrorCase{"TextForANamedEnd", {"--set", "Detector HPF=loud", kIn, kOut}, "Detector HPF needs a number in Hz"},
        ErrorCase{"UnknownRatioText", {"--set", "Ratio=3:1", kIn, kOut}, "Ratio cannot be '3:1'"},
        ErrorCase{"IndexForSwitch", {"--set", "HiRes=1", kIn, kOut}, "HiRes cannot be '1'"},
        ErrorCase{"PluginMissing", {"--plugin", "@/Nothing.clap", kIn, kOut}, "cannot load the plug-in"},
        ErrorCase{"OutputDirectoryMissing", {kIn, "@/no/such/dir/out.wav"}, "cannot write"},
        ErrorCase{"SidechainLength", {"--sidechain", "@/short-sc.wav", kIn, kOut}, "has 4000 samples"},
        ErrorCase{"SidechainRate", {"--sidechain", "@/rate-sc.wav", kIn, kOut}, "44100 Hz"},
        ErrorCase{"StateSize", {"--state", "@/state95.bin", kIn, kOut}, "96 bytes"},
        ErrorCase{"FlacFloat", {"--format", "flac", "--bits", "32f", kIn, kOut}, "FLAC cannot hold"},
        ErrorCase{"BadBlock", {"--block", "0", kIn, kOut}, "--block"},
        ErrorCase{"UnwritablePlot", {"--plot", "@/none/p.png", kIn, kOut}, "cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace renderTest
