// The command line of vantor-render, parsed into one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::render {

struct RenderOptions {
  bool showHelp = false;
  bool listPresets = false;
  bool demo = false;
  std::string inputPath;
  std::string outputPath;            // for --demo: the output directory
  std::optional<std::string> preset;
  std::vector<std::string> assignments;  // "PARAM=VALUE", in command-line order
  std::optional<std::string> sidechainPath;
  bool offline = false;
  uint32_t blockFrames = 512;
  std::optional<std::string> pluginPath;
  std::optional<std::string> statePath;
  std::optional<std::string> saveStatePath;
  std::optional<std::string> plotPath;
  std::optional<std::string> container;
  std::optional<std::string> bits;
  bool quiet = false;
};

// Throws RenderError for unknown options, missing values and missing file names.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments);

// The text printed by --help.
const char* renderUsage();

// --plugin, else $HOME/.clap/Vantor.clap when it exists, else the module this build made.
std::string resolvePluginPath(const RenderOptions& options);

}  // namespace quillmere::render
