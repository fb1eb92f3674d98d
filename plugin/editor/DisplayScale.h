// The editor's remembered draw scale: one small text file per user and per
// plug-in identifier under the user's configuration directory.
#pragma once

#include <string>

namespace quillmere::prefs {

// "$XDG_CONFIG_HOME/Quillmere Audio/Preferences/" (or "$HOME/.config/...", or
// the password database's home); empty when no home directory can be found.
std::string GetPreferencesDirectory();

// The preferences directory, the identifier with characters that file systems
// refuse replaced by "_", and "-display-scale.txt"; empty when either is empty.
std::string GetDisplayScalePath(const char* identifier);

// Main thread. True and `scale` set when the file's first line holds a
// positive finite number; `scale` untouched otherwise. No range limit here.
bool LoadDisplayScale(const char* identifier, float& scale);

// Main thread. Writes "%.4f\n", creating the directory chain; false when the
// scale is not positive and finite or any step fails.
bool SaveDisplayScale(const char* identifier, float scale);

}  // namespace quillmere::prefs
