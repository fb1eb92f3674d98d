// The editor's remembered graph: a two-line text file beside the display
// scale's ("shown" or "hidden", then the history's span in seconds) that
// anything may have written. The input is the file. A first line that names
// neither state is refused with the caller's preferences untouched; a span
// that is not a positive finite number leaves the span as it was; whatever
// the file holds, the span the editor shows is one of its three choices, and
// what is saved reads back the same.
#include <cmath>
#include <cstdlib>
#include <string>

#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"
#include "plugin/editor/GraphPanel.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillmere::prefs::GraphPreferences;
  static const std::string path = [] {
    ::setenv("XDG_CONFIG_HOME", (fuzz::ScratchFolder() / "config").c_str(), 1);
    const std::string p = quillmere::prefs::GetGraphPreferencesPath(quillmere::editor::kPrefsIdentifier);
    // Saving once creates the folder chain the file lives in.
    FUZZ_CHECK(quillmere::prefs::SaveGraphPreferences(quillmere::editor::kPrefsIdentifier, {true, 5.0}),
               "the preference could not be saved in the scratch folder");
    return p;
  }();
  fuzz::WriteFile(path, {data, size});

  const GraphPreferences sentinel{true, 7.25};
  GraphPreferences prefs = sentinel;
  const bool loaded = quillmere::prefs::LoadGraphPreferences(quillmere::editor::kPrefsIdentifier, prefs);
  if (!loaded) {
    FUZZ_CHECK(prefs.shown == sentinel.shown && prefs.seconds == sentinel.seconds,
               "a refused preference changed the caller's");
    return 0;
  }
  FUZZ_CHECK(std::isfinite(prefs.seconds) && prefs.seconds > 0.0, "a loaded span must be positive and finite");
  const double span = quillmere::editor::NearestGraphSpan(prefs.seconds);
  bool offered = false;
  for (double choice : quillmere::editor::kGraphSpans) offered = offered || choice == span;
  FUZZ_CHECK(offered, "the editor must show one of its spans, got " + std::to_string(span));

  // What the editor keeps is written back and read back the same.
  const GraphPreferences kept{prefs.shown, span};
  FUZZ_CHECK(quillmere::prefs::SaveGraphPreferences(quillmere::editor::kPrefsIdentifier, kept),
             "a loaded preference could not be saved again");
  GraphPreferences again{!kept.shown, 1.0};
  FUZZ_CHECK(quillmere::prefs::LoadGraphPreferences(quillmere::editor::kPrefsIdentifier, again) &&
                 again.shown == kept.shown && again.seconds == kept.seconds,
             "a saved preference must read back");
  return 0;
}
