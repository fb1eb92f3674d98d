// Putting the pieces together: read, set up the plug-in, render, write, summarise.
#include "tools/render/RenderCommand.h"

#include "tools/render/AtomicFile.h"
#include "tools/render/AudioFile.h"
#include "tools/render/DemoMix.h"
#include "tools/render/LevelStats.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/PluginSession.h"
#include "tools/render/PresetCatalog.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderError.h"
#include "tools/render/RenderPlot.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace quillmere::render {

namespace {

// This preset is rendered by runDemo when no --preset is given.
constexpr const char* kDemoPreset = "BussComp Los Angeles";

// The results of one render that outlive the session, which is destroyed when renderWithPlugin
// returns.
struct RenderRun {
  AudioData output;
  uint32_t latencySamples = 0;
  double elapsedSeconds = 0;
  std::string settings;  // one line for the summary and the plot
  // The state as saved after processing; --save-state writes it.
  std::vector<uint8_t> finalState;
};

// With no slash, npos + 1 wraps to 0 and the whole path is returned. For example, "out/mix.wav"
// gives "mix.wav".
std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Any channel count other than one is called stereo.
std::string channelName(int channels) { return channels == 1 ? "mono" : "stereo"; }

// Tells whether any assignment's left-hand side names the parameter, ignoring whitespace and
// letter case. For example, " side chain =Off" matches "Sidechain", because spaces inside the name
// are removed too. An assignment without '=' is compared whole.
bool namesParameter(const std::vector<std::string>& assignments, const std::string& parameter) {
  return std::any_of(assignments.begin(), assignments.end(), [&](const std::string& assignment) {
    std::string name = assignment.substr(0, assignment.find('='));
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }), name.end());
    return name.size() == parameter.size() &&
           std::equal(name.begin(), name.end(), parameter.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  });
}

// Sets up the plug-in exactly as asked, renders, and keeps what the summary needs.
RenderRun renderWithPlugin(const RenderOptions& options, const AudioData& input, const AudioData* sidechain,
                           const std::optional<std::string>& presetNameOrKey) {
  // The state file is read before the module is loaded, so a missing file fails before any plug-in
  // work.
  std::optional<std::vector<uint8_t>> state;
  if (options.statePath) state = readAllBytes(*options.statePath);

  PluginSession session(resolvePluginPath(options));
  // Resolve everything first, so a wrong name fails before anything is changed.
  std::optional<PresetEntry> preset;
  // Preset discovery only runs when a preset was asked for.
  if (presetNameOrKey) preset = findPreset(discoverPresets(session.module()), *presetNameOrKey);
  std::vector<ParamAssignment> assignments;
  for (const auto& text : options.assignments) assignments.push_back(resolveParamAssignment(session.plugin(), text));
  // A sidechain file is pointless with the detector listening to the main input.
  if (sidechain && !namesParameter(options.assignments, "Sidechain"))
    assignments.push_back(resolveParamAssignment(session.plugin(), "Sidechain=On"));

  // The order matters. Ports come first, then the state, then the preset, then each --set in
  // command-line order. A later step overrides an earlier one, so --set wins over the preset and
  // the preset wins over a loaded state.
  session.selectPorts(input.channelCount(), sidechain ? sidechain->channelCount() : 0);
  session.setOfflineRendering(options.offline);
  if (state) session.loadState(*state);
  if (preset) session.loadPreset(*preset);
  for (const auto& assignment : assignments) session.setParameter(assignment);

  RenderRun run;
  std::vector<std::string> settings;
  if (options.statePath) settings.push_back("state " + fileName(*options.statePath));
  if (preset) settings.push_back("preset \"" + preset->name + "\"");
  for (const auto& assignment : assignments) settings.push_back(assignment.name + " " + assignment.shownText);
  if (options.offline) settings.push_back("offline");
  if (settings.empty()) settings.push_back("default settings");
  // The parts are joined with ", ". For example, {"preset \"X\"", "Ratio 8:1"} becomes: preset
  // "X", Ratio 8:1.
  for (std::size_t i = 0; i < settings.size(); ++i) run.settings += (i ? ", " : "") + settings[i];

  // Activation comes only after every inactive-time change, as the session requires.
  session.activate(input.sampleRate, options.blockFrames);
  // The latency is read after activate, because a restart during activation can change it.
  run.latencySamples = session.latencySamples();

  ProgressBar progress("rendering", !options.quiet);
  const auto started = std::chrono::steady_clock::now();
  run.output = renderThroughPlugin(session, input, sidechain, options.blockFrames,
                                   [&](double fraction) { progress.update(fraction); });
  // The timing covers only the processing loop, not module loading, discovery or activation, so
  // the speed line reflects processing alone.
  run.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  progress.finish();
  // A restart after activation only warns. The rendered output is still kept and written.
  if (session.restartRequestedSinceActivate())
    std::fprintf(stderr, "vantor-render: warning: the plug-in changed its latency during the render\n");
  // The state is saved after processing, so it holds whatever the render left in the plug-in.
  run.finalState = session.saveState();
  return run;
}

// Non-finite values, such as -infinity for silence, print as "-inf". With withSign set, positive
// values get a '+': 3.04 gives "+3.0".
std::string dbText(double db, bool withSign = false) {
  if (!std::isfinite(db)) return "-inf";
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), withSign ? "%+.1f" : "%.1f", db);
  return buffer;
}

void printSummary(const std::string& inputPath, const std::string& outputPath, int outputFormat, const AudioData& input,
                  const RenderRun& run) {
  const LevelSummary in = measureLevels(input);
  const LevelSummary out = measureLevels(run.output);
  const GainChange gain = measureGainChange(input, run.output);
  std::printf("%s -> %s (%s, %d Hz, %s, %.3f s)\n", inputPath.c_str(), outputPath.c_str(),
              describeFormat(outputFormat).c_str(), input.sampleRate, channelName(input.channelCount()).c_str(),
              input.durationSeconds());
  std::printf("  settings:    %s\n", run.settings.c_str());
  std::printf("  input:       peak %s dBFS, RMS %s dBFS\n", dbText(in.peakDbfs).c_str(), dbText(in.rmsDbfs).c_str());
  std::printf("  output:      peak %s dBFS, RMS %s dBFS\n", dbText(out.peakDbfs).c_str(), dbText(out.rmsDbfs).c_str());
  // The gain change is reported only when some window of the input rose above the measuring floor.
  if (gain.measured)
    std::printf("  gain change: most %s dB, average %s dB (output vs input RMS per %.0f ms window, input above %.0f dBFS)\n",
                dbText(gain.lowestDb, true).c_str(), dbText(gain.averageDb, true).c_str(), gain.windowSeconds * 1000,
                gain.inputFloorDbfs);
  else
    std::printf("  gain change: not measured (the input stays below %.0f dBFS)\n", gain.inputFloorDbfs);
  // The milliseconds follow from the input rate. For example, 256 samples at 48000 Hz gives 5.33
  // ms.
  std::printf("  latency:     %u samples (%.2f ms), compensated\n", run.latencySamples,
              1000.0 * run.latencySamples / input.sampleRate);
  // A zero elapsed time prints 0.0x instead of dividing by zero.
  const double realtime = run.elapsedSeconds > 0 ? input.durationSeconds() / run.elapsedSeconds : 0.0;
  std::printf("  speed:       %.1fx realtime\n", realtime);
}

// The sidechain must match the input's rate and frame count exactly. Its channel count is not
// checked here.
void checkSidechain(const AudioData& input, const AudioData& sidechain, const std::string& path) {
  if (sidechain.sampleRate != input.sampleRate)
    throw RenderError("sidechain " + path + " runs at " + std::to_string(sidechain.sampleRate) + " Hz, the input at " +
                      std::to_string(input.sampleRate) + " Hz");
  if (sidechain.frameCount() != input.frameCount())
    throw RenderError("sidechain " + path + " has " + std::to_string(sidechain.frameCount()) + " samples, the input " +
                      std::to_string(input.frameCount()));
}

// The output files are created (empty, temporary) before the render so that an
// unwritable place fails at once; they only appear under their names at the end.
struct PendingOutputs {
  std::unique_ptr<AtomicFile> audio, plot, state;
};

// Each target's directory is checked before its temporary file is created. The audio file is
// always opened, while plot and state files are opened only when asked for.
PendingOutputs prepareOutputs(const std::string& audioPath, const RenderOptions& options) {
  PendingOutputs pending;
  auto open = [](const std::string& path) {
    requireWritableDirectory(path);
    return std::make_unique<AtomicFile>(path);
  };
  pending.audio = open(audioPath);
  if (options.plotPath) pending.plot = open(*options.plotPath);
  if (options.saveStatePath) pending.state = open(*options.saveStatePath);
  return pending;
}

// The bytes go to the temporary path. commit runs only when the file opened and every byte was
// written; otherwise a RenderError names the target.
void writeState(AtomicFile& file, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(file.temporaryPath().c_str(), "wb");
  const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out) std::fclose(out);
  if (!written) throw RenderError("cannot write " + file.targetPath());
  file.commit();
}

}  // namespace

// Both audio files are read and compared, and the output format is chosen, before the plug-in
// loads. A bad input, sidechain or --format/--bits therefore fails early.
void runFileRender(const RenderOptions& options) {
  const AudioData input = readAudioFile(options.inputPath);
  std::optional<AudioData> sidechain;
  if (options.sidechainPath) {
    sidechain = readAudioFile(*options.sidechainPath);
    checkSidechain(input, *sidechain, *options.sidechainPath);
  }
  const int format = chooseOutputFormat(input.sndfileFormat, options.container, options.bits, input.channelCount(),
                                        input.sampleRate);
  // The outputs are opened before the render, so an unwritable target fails before any processing
  // time is spent.
  PendingOutputs outputs = prepareOutputs(options.outputPath, options);

  RenderRun run = renderWithPlugin(options, input, sidechain ? &*sidechain : nullptr, options.preset);

  // The audio is committed first, then the plot, then the state. Each AtomicFile commits on its
  // own.
  writeAudioFile(*outputs.audio, run.output, format);
  if (outputs.plot)
    writeRenderPlot(*outputs.plot, input, run.output, measureGainChange(input, run.output),
                    {"Vantor  \u00b7  " + fileName(options.inputPath), run.settings});
  if (outputs.state) writeState(*outputs.state, run.finalState);
  if (!options.quiet) printSummary(options.inputPath, options.outputPath, format, input, run);
}

void runDemo(const RenderOptions& options) {
  const std::string& directory = options.outputPath;
  // An existing directory is accepted. Any other mkdir failure reports strerror(errno).
  if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
    throw RenderError("cannot create " + directory + ": " + std::strerror(errno));
  const std::string inputPath = directory + "/demo-input.wav";
  const std::string outputPath = directory + "/demo-output.wav";
  const std::string plotPath = directory + "/demo-plot.png";

  // A copy lets the demo force a plot path without touching the caller's options, so the demo
  // always draws its plot.
  RenderOptions demoOptions = options;
  demoOptions.plotPath = plotPath;
  PendingOutputs outputs = prepareOutputs(outputPath, demoOptions);
  // The demo input file is also opened before the render, like the other outputs.
  AtomicFile inputFile(inputPath);

  const AudioData input = synthesiseDemoMix();
  const int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;  // float keeps any makeup gain above 0 dBFS intact
  // The demo has no sidechain. An explicit --preset replaces the default demo preset.
  RenderRun run = renderWithPlugin(demoOptions, input, nullptr, options.preset.value_or(kDemoPreset));

  // The synthesised input is written only after a successful render, so a failed render leaves no
  // demo files.
  writeAudioFile(inputFile, input, format);
  writeAudioFile(*outputs.audio, run.output, format);
  writeRenderPlot(*outputs.plot, input, run.output, measureGainChange(input, run.output),
                  {"Vantor demo  \u00b7  drums and bass, 120 BPM", run.settings});
  if (outputs.state) writeState(*outputs.state, run.finalState);
  if (!options.quiet) {
    printSummary(inputPath, outputPath, format, input, run);
    std::printf("demo files:\n  %s\n  %s\n  %s\n", inputPath.c_str(), outputPath.c_str(), plotPath.c_str());
  }
}

void runListPresets(const RenderOptions& options) {
  // The module is loaded only to ask for its presets. It is never activated.
  PluginSession session(resolvePluginPath(options));
  // User presets show their file where a factory preset shows its key: either
  // is what --preset takes besides the name.
  for (const auto& preset : discoverPresets(session.module())) {
    // The first column is the file path for user presets and the load key for factory presets. The
    // two columns are separated by a tab.
    std::printf("%s\t%s%s\n", preset.isFile() ? preset.path.c_str() : preset.loadKey.c_str(), preset.name.c_str(),
                preset.readable ? "" : " (unreadable)");
  }
}

}  // namespace quillmere::render
