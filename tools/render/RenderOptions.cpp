// Command-line parsing: "--name value", "--name=value" and positional file names.
#include "tools/render/RenderOptions.h"

#include "tools/render/RenderError.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VANTOR_MODULE_PATH
// The fallback module path, used when neither --plugin nor an installed copy is found. The build
// may define it.
#define VANTOR_MODULE_PATH "Vantor.clap"
#endif

namespace quillmere::render {

namespace {

// The upper bound for --block.
constexpr uint32_t kMaxBlockFrames = 65536;

uint32_t parseBlockFrames(const std::string& text) {
  char* end = nullptr;
  // The text is parsed in base 10. Trailing text such as "512k" fails because end does not reach
  // the terminator. An empty string is rejected separately. Out-of-range numbers saturate at
  // LONG_MAX or LONG_MIN, which the range check then rejects.
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > long(kMaxBlockFrames))
    throw RenderError("--block needs a whole number from 1 to " + std::to_string(kMaxBlockFrames) + ", not '" + text + "'");
  return static_cast<uint32_t>(value);
}

// This checks existence only, so a directory at the path also counts.
bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

RenderOptions parseRenderOptions(const std::vector<std::string>& arguments) {
  RenderOptions options;
  std::vector<std::string> positional;
  // Once "--" is seen, every later argument is positional, even one starting with '-'.
  bool optionsEnded = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" counts as positional, because it is shorter than two characters.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> inlineValue;
    // Only long options are split at '=', and only at the first one. "--set=Ratio=8:1" gives the
    // value "Ratio=8:1", while "-q=1" stays whole and is reported as unknown.
    if (const auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      inlineValue = argument.substr(equals + 1);
    }
    // Without an inline value, the next argument is consumed by advancing i, whatever it looks
    // like. "--preset --demo" takes "--demo" as the preset.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw RenderError(name + " needs a value");
      return arguments[++i];
    };
    // A flag returns true, so each branch can read as an assignment. An inline value on a flag is
    // an error.
    auto flag = [&]() {
      if (inlineValue) throw RenderError(name + " takes no value");
      return true;
    };

    // A repeated option overwrites the earlier value. --set is the exception: it accumulates.
    if (name == "-h" || name == "--help") options.showHelp = flag();
    else if (name == "--list-presets") options.listPresets = flag();
    else if (name == "--demo") options.demo = flag();
    else if (name == "--offline") options.offline = flag();
    else if (name == "-q" || name == "--quiet") options.quiet = flag();
    else if (name == "--preset") options.preset = value();
    else if (name == "--set") options.assignments.push_back(value());
    else if (name == "--sidechain") options.sidechainPath = value();
    else if (name == "--block") options.blockFrames = parseBlockFrames(value());
    else if (name == "--plugin") options.pluginPath = value();
    else if (name == "--state") options.statePath = value();
    else if (name == "--save-state") options.saveStatePath = value();
    else if (name == "--plot") options.plotPath = value();
    else if (name == "--format") options.container = value();
    else if (name == "--bits") options.bits = value();
    else throw RenderError("unknown option " + name + " (see --help)");
  }

  // Help and preset listing ignore positional names entirely.
  if (options.showHelp || options.listPresets) return options;
  if (options.demo) {
    if (positional.size() > 1) throw RenderError("--demo takes at most one output directory");
    // The demo writes to "vantor-demo" in the working directory when no directory is given.
    options.outputPath = positional.empty() ? "vantor-demo" : positional[0];
    return options;
  }
  // With too many names, the message names the first extra one.
  if (positional.size() != 2)
    throw RenderError(positional.size() < 2 ? "needs an input and an output file (see --help)"
                                            : "too many file names: " + positional[2]);
  options.inputPath = positional[0];
  options.outputPath = positional[1];
  return options;
}

std::string resolvePluginPath(const RenderOptions& options) {
  if (options.pluginPath) return *options.pluginPath;
  // An unset or empty HOME skips this candidate.
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string installed = std::string(home) + "/.clap/Vantor.clap";
    if (fileExists(installed)) return installed;
  }
  // A packaged tool sits in <prefix>/bin, its plug-in in <prefix>/lib/clap.
  char self[PATH_MAX];
  // readlink does not write a terminator. The returned length n builds the string, and one byte of
  // the buffer is kept spare.
  if (const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
    std::string beside(self, size_t(n));
    // The executable's own name is stripped first. For example, "/usr/bin/vantor-render" gives
    // "/usr/bin/../lib/clap/Vantor.clap".
    beside = beside.substr(0, beside.find_last_of('/')) + "/../lib/clap/Vantor.clap";
    if (fileExists(beside)) return beside;
  }
  // This path is returned without checking that it exists. Loading it then fails in PluginSession.
  return VANTOR_MODULE_PATH;
}

const char* renderUsage() {
  return R"(Usage: vantor-render [options] INPUT OUTPUT
       vantor-render --demo [OUTPUT-DIRECTORY]
       vantor-render --list-presets

Runs an audio file through the Vantor compressor (Vantor.clap, loaded as a CLAP
host loads it) and writes the result, aligned sample for sample with the input.

Options:
  --preset PRESET     load a preset: a factory or user preset's exact name, a factory
                      preset's key, or a .vantorpreset file (see --list-presets)
  --set PARAM=VALUE   set a parameter in the units it shows, e.g. Threshold=-20,
                      Ratio=8:1, "Auto Makeup=On" (repeatable; applied after --preset)
  --sidechain FILE    mono or stereo file for the sidechain input (same rate and length);
                      switches the Sidechain parameter on unless --set names it
  --offline           render in offline mode (the plug-in then runs HiRes)
  --block N           process in blocks of N samples (default 512)
  --state FILE        load a saved plug-in state before processing (its live A/B setting renders)
  --save-state FILE   save the plug-in state after processing
  --plot FILE.png     draw input and output waveforms and the gain change
  --format FMT        output container: wav, flac, aiff or ogg (default: as the input)
  --bits B            output samples: 16, 24, 32f or 64f (default: as the input)
  --plugin PATH       the Vantor.clap to load (default: ~/.clap/Vantor.clap, else the one
                      installed with this tool in ../lib/clap, else the built one)
  --list-presets      print "KEY<TAB>NAME" for every factory preset, then "FILE<TAB>NAME"
                      for every user preset (in $XDG_DATA_HOME/Quillmere Audio/Vantor/Presets)
  --demo [DIR]        synthesise a short drum and bass mix, render it and plot it
  -q, --quiet         no progress bar and no summary
  -h, --help          this text
)";
}

}  // namespace quillmere::render
