// The editor's remembered draw scale and graph: small text files per user and
// per plug-in identifier under the user's configuration directory.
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

// The editor's graph, remembered beside the display scale in a file of its
// own, "<identifier>-graph.txt" (so the scale's file keeps its one line):
// "shown" or "hidden" on the first line, the history's span in seconds on
// the second.
struct GraphPreferences {
  bool shown = false;
  double seconds = 5.0;
};
std::string GetGraphPreferencesPath(const char* identifier);
// Main thread. Parses a file's text: true when its first line says "shown"
// or "hidden" (any case, spaces around); a second line with a positive
// finite number sets the span, anything else leaves it.
bool ParseGraphPreferences(const std::string& text, GraphPreferences& prefs);
// Main thread. True when the file was read and parsed; `prefs` untouched otherwise.
bool LoadGraphPreferences(const char* identifier, GraphPreferences& prefs);
// Main thread. Writes both lines, creating the directory chain.
bool SaveGraphPreferences(const char* identifier, const GraphPreferences& prefs);

}  // namespace quillmere::prefs
