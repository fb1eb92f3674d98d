// Where a module's resource directory lives, and the guarded join that finds a
// resource file inside it without ever leaving the directory.
#pragma once

#include <string>

namespace trellis::linux_paths {

// "<dir>/Vantor.clap" -> "<dir>/Vantor.resources/"; empty unless the module file
// ends in exactly ".clap".
std::string CLAPResourcePathFromModule(const std::string& modulePath);

// "<X>.lv2/Vantor.so" -> "<X>.lv2/Vantor.resources/"; empty unless the module
// file ends in ".so" and lies directly in a folder whose name ends in ".lv2".
std::string LV2ResourcePathFromModule(const std::string& modulePath);

// "<X>.vst3/Contents/<arch>-linux/<file>" -> "<X>.vst3/Contents/Resources/";
// empty for any other placement of the module file.
std::string VST3ResourcePathFromModule(const std::string& modulePath);

// The path of the regular file `relativeName` inside `directory`, or empty.
// Absolute names and names that climb out with ".." are refused.
std::string FindResource(const std::string& directory, const std::string& relativeName);

}  // namespace trellis::linux_paths
