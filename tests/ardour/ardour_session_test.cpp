// Vantor's LV2 or VST3 edition (whichever this program is built for) in a real
// DAW: Debian's Ardour, run headless through its Lua tool on the dummy audio
// backend. One session holds a stereo track with Vantor and a mono track with
// Vantor Mono (LV2) or Vantor on mono buses (VST3), each fed by a small Lua
// generator that plays a known program (a function of the transport position
// alone). The session's exports are compared with vantor-render driving the
// CLAP module on the same program, and the session is saved, reopened and
// exported again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "tests/render/RenderToolRunner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using renderTest::Audio;

constexpr int kRate = 48000;
constexpr int kExportFrames = 3 * kRate;
#ifdef VANTOR_ARDOUR_VST3
// One class for both tracks: Ardour gives it mono or stereo buses. Ardour
// finds it by its class id and lists only the automatable parameters, so
// HiRes has no control and the ones after it move up by one.
constexpr const char* kStereoUri = "809D07ACA8584B6E996FBD4B7A9AF9C0";
constexpr const char* kMonoUri = kStereoUri;
constexpr const char* kPluginType = "VST3";
constexpr int ControlOf(int paramIndex) { return paramIndex > 6 ? paramIndex - 1 : paramIndex; }
// Ardour keeps a VST3 plug-in's values as 32-bit floats: Parallel 15 % reaches
// it as 15.000000953674316 %. Values then read back within a float's
// precision of their range, and the export lies within a few float steps of
// the CLAP render (2.98e-8 measured) rather than on it.
constexpr double kValueTolerance = 1e-6;
constexpr double kSoundTolerance = 1e-6;
#else
constexpr const char* kStereoUri = "https://quillmere.audio/plugins/vantor";
constexpr const char* kMonoUri = "https://quillmere.audio/plugins/vantor-mono";
constexpr const char* kPluginType = "LV2";
constexpr int ControlOf(int paramIndex) { return paramIndex; }
constexpr double kValueTolerance = 0.0;
constexpr double kSoundTolerance = 0.0;
#endif
constexpr const char* kFloatPreset = "3f0b8e52-7d41-4c1a-a6e9-5b2c8d90f411";

// The settings both tracks get, by parameter index, as Ardour takes them (real
// units) and as vantor-render takes them (the plug-in's own texts). Detector
// HPF stays at its default: set while the plug-in runs, as Ardour sets it, its
// glide ends within 1e-4 Hz of the value rather than on it, in either edition,
// while vantor-render sets it before the first sample.
struct Setting {
  int index;
  double value;
  const char* renderAssignment;
};
const std::vector<Setting> kSettings = {
    {0, -26.0, "Threshold=-26"},    {1, 1.0, "Ratio=8:1"},       {2, 2.5, "Compensation=2.5"},
    {3, 300.0, "Attack=300"},       {4, 90.0, "Release=90"},     {5, 15.0, "Parallel=15"},
    {9, 20.0, "Impetus=20"},        {10, 1.0, "Auto Makeup=On"},
};

struct ChildRun {
  int exitCode = -1;
  std::string output;
};

ChildRun RunOnce(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
                 const fs::path& logPath) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!extraEnv.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  ChildRun run;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(logPath);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

bool Finished(const ChildRun& run) { return run.exitCode == 0 && run.output.find("SESSION DONE") != std::string::npos; }

// Ardour 7.3's headless tool crashes now and then on its way out of an export
// (about one run in six here, with Ardour's own compressor as with Vantor), so
// a run that did not finish is tried again, up to four times. `before` runs
// ahead of each try (a fresh start for a run that creates a project).
template <typename Before>
ChildRun RunArdour(const fs::path& script, const std::map<std::string, std::string>& env, Before before) {
  ChildRun run;
  for (int attempt = 0; attempt < 4 && !Finished(run); ++attempt) {
    before();
    fs::path log = script;
    run = RunOnce({"ardour7-lua", script.string()}, env, log.replace_extension(".log"));
  }
  return run;
}

// Lua shared by every run: the engine on the dummy backend, one export of
// one track, and every control input of a plug-in printed as "PARAM tag k
// value" lines the test reads back. Each Ardour run makes at most one export:
// Ardour 7.3 crashes now and then on a second export in the same process,
// whatever plug-ins the session holds.
std::string LuaPrelude(const fs::path& exportDir) {
  std::ostringstream lua;
  lua << "AudioEngine:set_backend('None (Dummy)', '', '')\n"
         "AudioEngine:set_sample_rate(" << kRate << ")\n"
         "assert(AudioEngine:start(false) == 0)\n"
         "function export_track(keep, others, name)\n"
         "  for _, t in ipairs(others) do t:mute_control():set_value(1, PBD.GroupControlDisposition.NoGroup) end\n"
         "  keep:mute_control():set_value(0, PBD.GroupControlDisposition.NoGroup)\n"
         "  local e = Session:simple_export()\n"
         "  e:set_folder('" << exportDir.string() << "')\n"
         "  e:set_name(name)\n"
         "  e:set_range(0, " << kExportFrames << ")\n"
         "  assert(e:set_preset('" << kFloatPreset << "'))\n"
         "  assert(e:run_export())\n"
         "  for _, t in ipairs(others) do t:mute_control():set_value(0, PBD.GroupControlDisposition.NoGroup) end\n"
         "end\n"
         "function print_params(tag, proc)\n"
         "  for k = 0, 11 do print(string.format('PARAM %s %d %.17g', tag, k, ARDOUR.LuaAPI.get_processor_param(proc, k))) end\n"
         "end\n"
         "function threshold_automation(proc)\n"
         "  return proc:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, 0), false)\n"
         "end\n";
  return lua.str();
}

// A new project: both tracks with their generator and plug-in, the settings,
// Threshold automated on the stereo track (down from -10 to -40 dB over the
// first second, back up to -20 dB at two seconds); one export, then saved.
std::string CreateSessionLua(const fs::path& sessionDir, const fs::path& exportDir) {
  std::ostringstream lua;
  lua << LuaPrelude(exportDir);
  lua << "assert(create_session('" << sessionDir.string() << "', 'vantor', " << kRate << "))\n";
  lua << "local st = Session:new_audio_track(2, 2, nil, 1, 'Stereo', ARDOUR.PresentationInfo.max_order, "
         "ARDOUR.TrackMode.Normal, true):front()\n"
         "local mo = Session:new_audio_track(1, 1, nil, 1, 'Mono', ARDOUR.PresentationInfo.max_order, "
         "ARDOUR.TrackMode.Normal, true):front()\n"
         "for _, t in ipairs({st, mo}) do\n"
         "  local gen = ARDOUR.LuaAPI.new_luaproc(Session, 'Vantor Test Program')\n"
         "  assert(not gen:isnil())\n"
         "  assert(t:add_processor_by_index(gen, 0, nil, true) == 0)\n"
         "end\n"
         "local vs = ARDOUR.LuaAPI.new_plugin(Session, '" << kStereoUri << "', ARDOUR.PluginType." << kPluginType << ", '')\n"
         "local vm = ARDOUR.LuaAPI.new_plugin(Session, '" << kMonoUri << "', ARDOUR.PluginType." << kPluginType << ", '')\n"
         "assert(not vs:isnil() and not vm:isnil())\n"
         "assert(st:add_processor_by_index(vs, 1, nil, true) == 0)\n"
         "assert(mo:add_processor_by_index(vm, 1, nil, true) == 0)\n";
  for (const auto& s : kSettings) {
    lua << "assert(ARDOUR.LuaAPI.set_processor_param(vs, " << ControlOf(s.index) << ", " << s.value << "))\n";
    lua << "assert(ARDOUR.LuaAPI.set_processor_param(vm, " << ControlOf(s.index) << ", " << s.value << "))\n";
  }
  lua << "local al, cl, pd = ARDOUR.LuaAPI.plugin_automation(vs, 0)\n"
         "assert(not al:isnil())\n"
         "cl:add(Temporal.timepos_t(0), -10, false, true)\n"
         "cl:add(Temporal.timepos_t(" << kRate << "), -40, false, true)\n"
         "cl:add(Temporal.timepos_t(" << 2 * kRate << "), -20, false, true)\n"
         "local ac = threshold_automation(vs)\n"
         "assert(not ac:isnil())\n"
         "ac:set_automation_state(ARDOUR.AutoState.Play)\n"
         "export_track(st, {mo}, 'automated-stereo')\n"
         "print_params('stereo', vs)\n"
         "print_params('mono', vm)\n"
         "Session:save_state('', false, false, false, false, false)\n"
         "close_session()\n"
         "print('SESSION DONE')\n";
  return lua.str();
}

// The saved project reopened for one export of one track. dry: both plug-ins
// switched off, so the export is the generator's program; still: the stereo
// track's automation off, so Threshold stays where the settings put it.
struct ExportRun {
  const char* name;
  bool stereoTrack;
  bool dry;
  bool still;
};
const std::vector<ExportRun> kExportRuns = {
    {"dry-stereo", true, true, true},  {"dry-mono", false, true, true},
    {"wet-stereo", true, false, true}, {"wet-mono", false, false, true},
    {"reopened-automated-stereo", true, false, false},
};

std::string ReopenAndExportLua(const fs::path& sessionDir, const fs::path& exportDir, const ExportRun& run) {
  std::ostringstream lua;
  lua << LuaPrelude(exportDir);
  lua << "assert(load_session('" << sessionDir.string() << "', 'vantor'))\n";
  lua << "local tracks = {}\n"
         "for r in Session:get_routes():iter() do tracks[r:name()] = r:to_track() end\n"
         "local st, mo = tracks['Stereo'], tracks['Mono']\n"
         "assert(st and mo)\n"
         "local vs, vm = st:nth_plugin(1), mo:nth_plugin(1)\n"
         "assert(not vs:isnil() and not vm:isnil())\n"
         "print_params('stereo', vs)\n"
         "print_params('mono', vm)\n";
  if (run.dry) lua << "vs:deactivate() vm:deactivate()\n";
  if (run.still)
    lua << "threshold_automation(vs):set_automation_state(ARDOUR.AutoState.Off)\n"
        << "assert(ARDOUR.LuaAPI.set_processor_param(vs, 0, " << kSettings[0].value << "))\n";
  lua << (run.stereoTrack ? "export_track(st, {mo}, '" : "export_track(mo, {st}, '") << run.name << "')\n";
  lua << "close_session()\n"
         "print('SESSION DONE')\n";
  return lua.str();
}

// "PARAM tag k value" lines, in order.
std::vector<std::string> ParamLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("PARAM ", 0) == 0) lines.push_back(line);
  return lines;
}

double MaxDifference(const Audio& a, const Audio& b, std::size_t offsetInA, std::size_t frames) {
  double worst = 0.0;
  for (std::size_t c = 0; c < a.channels.size() && c < b.channels.size(); ++c)
    for (std::size_t i = 0; i < frames; ++i)
      worst = std::max(worst, std::abs(a.channels[c][i + offsetInA] - b.channels[c][i]));
  return worst;
}

double Peak(const Audio& a) {
  double peak = 0.0;
  for (const auto& ch : a.channels)
    for (double v : ch) peak = std::max(peak, std::abs(v));
  return peak;
}

class ArdourSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new renderTest::ScratchDirectory();
    const fs::path root = root_->path();
    const fs::path config = root / "config" / "ardour7";
    fs::create_directories(config / "scripts");
    fs::create_directories(config / "export");
    fs::copy_file(fs::path(VANTOR_ARDOUR_TEST_DIR) / "vantor_test_program.lua", config / "scripts" / "vantor_test_program.lua");
    for (const char* name : {"vantor-test-float.format", "vantor-test-float.preset"})
      fs::copy_file(fs::path(VANTOR_ARDOUR_TEST_DIR) / "export" / name, config / "export" / name);
    exportDir_ = new fs::path(root / "export");
    fs::create_directories(*exportDir_);
    const fs::path sessionDir = root / "session";

    std::map<std::string, std::string> env = {
        {"HOME", root.string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"LV2_PATH", fs::path(VANTOR_LV2_BUNDLE_DIR).parent_path().string()},
        // The editor is not opened here; no display is needed.
        {"DISPLAY", ""},
    };
#ifdef VANTOR_ARDOUR_VST3
    // ardour7-lua only reads the scanner's cache, and the cache counts only
    // for a module older than it by a whole second: a copy of the bundle,
    // dated back, scanned first.
    const fs::path vst3Dir = root / "vst3";
    const fs::path bundle = vst3Dir / fs::path(VANTOR_VST3_BUNDLE_DIR).filename();
    fs::create_directories(vst3Dir);
    fs::copy(VANTOR_VST3_BUNDLE_DIR, bundle, fs::copy_options::recursive);
    const fs::path module = bundle / "Contents" / "x86_64-linux" / "Vantor.so";
    fs::last_write_time(module, fs::last_write_time(module) - std::chrono::seconds(10));
    env["VST3_PATH"] = vst3Dir.string();
    env["LD_LIBRARY_PATH"] = "/usr/lib/ardour7";
    scan_ = new ChildRun(RunOnce({"/usr/lib/ardour7/ardour-vst3-scanner", "-f", "-v", bundle.string()}, env,
                                 root / "scan.log"));
    env.erase("LD_LIBRARY_PATH");
#endif
    std::ofstream(root / "create.lua") << CreateSessionLua(sessionDir, *exportDir_);
    runs_ = new std::vector<ChildRun>();
    runs_->push_back(RunArdour(root / "create.lua", env, [&] { fs::remove_all(sessionDir); }));
    for (const auto& run : kExportRuns) {
      const fs::path script = root / (std::string(run.name) + ".lua");
      std::ofstream(script) << ReopenAndExportLua(sessionDir, *exportDir_, run);
      runs_->push_back(RunArdour(script, env, [] {}));
    }
  }
  static void TearDownTestSuite() {
    delete scan_;
    delete runs_;
    delete exportDir_;
    delete root_;
  }

  static bool SessionsRan() {
    bool ok = true;
    if (scan_ && scan_->output.find("Found Plugin: Vantor") == std::string::npos) {
      ADD_FAILURE() << "ardour-vst3-scanner did not find Vantor:\n" << scan_->output;
      ok = false;
    }
    for (const auto& run : *runs_) {
      if (Finished(run)) continue;
      ADD_FAILURE() << "Ardour run (exit " << run.exitCode << "):\n" << run.output;
      ok = false;
    }
    return ok;
  }
  static Audio Export(const std::string& name) { return renderTest::readAudio((*exportDir_ / (name + ".wav")).string()); }

  // vantor-render on the exported program, offline as Ardour's export is.
  static Audio RenderThroughClap(const std::string& dryName, bool mono) {
    const std::string out = (fs::path(root_->path()) / (dryName + "-clap.wav")).string();
    std::vector<std::string> args = {"--offline", "--quiet"};
    for (const auto& s : kSettings) args.insert(args.end(), {"--set", s.renderAssignment});
    args.push_back((*exportDir_ / (dryName + ".wav")).string());
    args.push_back(out);
    const auto result = renderTest::runRenderTool(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Audio audio = renderTest::readAudio(out);
    if (mono && audio.channels.size() > 1) audio.channels.resize(1);
    return audio;
  }

  static renderTest::ScratchDirectory* root_;
  static fs::path* exportDir_;
  static std::vector<ChildRun>* runs_;  // the creating run first, then kExportRuns in order
  static ChildRun* scan_;                // the VST3 scan, when there is one
};

renderTest::ScratchDirectory* ArdourSession::root_ = nullptr;
fs::path* ArdourSession::exportDir_ = nullptr;
std::vector<ChildRun>* ArdourSession::runs_ = nullptr;
ChildRun* ArdourSession::scan_ = nullptr;

// What the CLAP edition reports while rendering offline, as Ardour's export
// does (it free-wheels).
uint32_t OfflineLatency(bool mono) {
  std::string error;
  auto module = clapHost::Module::load(VANTOR_MODULE_PATH, &error);
  clapHost::Host host;
  auto plugin = clapHost::PluginInstance::create(module, host, "com.quillmereaudio.vantor", &error);
  if (!plugin) {
    ADD_FAILURE() << error;
    return 0;
  }
  const auto* configs = plugin->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  configs->select(plugin->clap(), mono ? 0 : 3);
  plugin->extension<clap_plugin_render>(CLAP_EXT_RENDER)->set(plugin->clap(), CLAP_RENDER_OFFLINE);
  EXPECT_TRUE(plugin->activate(kRate, 1, 1024));
  return plugin->extension<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(plugin->clap());
}

// Ardour's export equals vantor-render's CLAP render of the same program with
// the same settings. Ardour learns of the offline converters' latency only as
// its export starts free-wheeling, too late to compensate it in that export,
// so its samples come that latency late. Its first 1024 samples are only held
// close: the plug-in enters its offline mode as Ardour's export starts, and
// what its converters and envelope hold at that moment is Ardour's doing
// (measured here: under 1e-2 apart in the first few hundred samples, the same
// samples after them).
TEST_F(ArdourSession, ExportMatchesTheClapRender) {
  if (!SessionsRan()) return;
  constexpr std::size_t kSettling = 1024;
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "Vantor Mono" : "Vantor");
    Audio dry = Export(mono ? "dry-mono" : "dry-stereo");
    Audio wet = Export(mono ? "wet-mono" : "wet-stereo");
    // The mono track's one output lands on the master's left channel.
    if (mono) {
      dry.channels.resize(1);
      wet.channels.resize(1);
    }
    ASSERT_EQ(wet.frames(), std::size_t(kExportFrames));
    ASSERT_GT(Peak(dry), 0.05) << "the generator played nothing";
    const Audio clap = RenderThroughClap(mono ? "dry-mono" : "dry-stereo", mono);
    ASSERT_GE(clap.frames(), std::size_t(kExportFrames));
    const std::size_t latency = OfflineLatency(mono);
    ASSERT_GT(latency, 0u);
    const std::size_t compared = kExportFrames - latency;
    EXPECT_GT(MaxDifference(wet, dry, latency, compared), 0.01) << "Vantor changed nothing";
    EXPECT_LT(MaxDifference(wet, clap, latency, kSettling), 2e-2);
    // Exports are 32-bit floats: the same samples to the last bit (for VST3,
    // to the precision Ardour gives the values).
    Audio clapAfterSettling = clap;
    for (auto& ch : clapAfterSettling.channels) ch.erase(ch.begin(), ch.begin() + kSettling);
    EXPECT_LE(MaxDifference(wet, clapAfterSettling, latency + kSettling, compared - kSettling), kSoundTolerance);
  }
}

// Saving and reopening the project keeps every value and the automation: the
// reopened session exports the same samples.
TEST_F(ArdourSession, ReopenedProjectRestoresValuesAndSound) {
  if (!SessionsRan()) return;
  auto before = ParamLines(runs_->front().output);
  auto after = ParamLines(runs_->back().output);
  ASSERT_EQ(before.size(), 24u);
  ASSERT_EQ(after.size(), 24u);
  // The stereo track's Threshold plays its automation, so it reads the
  // automation's value wherever Ardour's playhead is at that moment: at the
  // export's end when the project was made, and on reopening either there
  // or at the start, as Ardour may not yet have gone back to the saved
  // position. The reopened export below checks the automation itself.
  const std::string automatedThreshold = "PARAM stereo 0 ";
  ASSERT_EQ(after.front().rfind(automatedThreshold, 0), 0u);
  const double reopenedThreshold = std::stod(after.front().substr(automatedThreshold.size()));
  EXPECT_GE(reopenedThreshold, -40.0 - 1e-3) << after.front();
  EXPECT_LE(reopenedThreshold, -10.0 + 1e-3) << after.front();
  before.erase(before.begin());
  after.erase(after.begin());
  EXPECT_EQ(before, after);
  for (const auto& s : kSettings) {
    const std::string expected = "PARAM mono " + std::to_string(ControlOf(s.index)) + " ";
    const auto line = std::find_if(after.begin(), after.end(), [&](const std::string& l) { return l.rfind(expected, 0) == 0; });
    ASSERT_NE(line, after.end());
    if (kValueTolerance == 0.0)
      EXPECT_DOUBLE_EQ(std::stod(line->substr(expected.size())), s.value) << *line;
    else
      EXPECT_NEAR(std::stod(line->substr(expected.size())), s.value, kValueTolerance * 2000.0) << *line;
  }

  const Audio automated = Export("automated-stereo");
  EXPECT_GT(MaxDifference(automated, Export("wet-stereo"), 0, kExportFrames), 0.01) << "the automation did nothing";
  EXPECT_EQ(MaxDifference(Export("reopened-automated-stereo"), automated, 0, kExportFrames), 0.0);
}

}  // namespace
