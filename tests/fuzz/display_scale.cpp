// The editor's remembered draw scale: a one-line text file in the user's
// configuration folder that anything may have written. The input is the
// file. A line that is not one positive finite number is refused with the
// caller's scale untouched; the editor opens at a scale inside its range
// whatever the file holds.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// The editor's scale range (0.5x to 4x of its 700 x 249 point layout).
constexpr float kMinDrawScale = 0.5f;
constexpr float kMaxDrawScale = 4.f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    ::setenv("XDG_CONFIG_HOME", (fuzz::ScratchFolder() / "config").c_str(), 1);
    const std::string p = quillmere::prefs::GetDisplayScalePath(quillmere::editor::kPrefsIdentifier);
    // Saving once creates the folder chain the file lives in.
    FUZZ_CHECK(quillmere::prefs::SaveDisplayScale(quillmere::editor::kPrefsIdentifier, 1.5f),
               "the preference could not be saved in the scratch folder");
    return p;
  }();
  fuzz::WriteFile(path, {data, size});

  constexpr float kSentinel = -123.25f;
  float scale = kSentinel;
  const bool loaded = quillmere::prefs::LoadDisplayScale(quillmere::editor::kPrefsIdentifier, scale);
  if (loaded) {
    FUZZ_CHECK(std::isfinite(scale) && scale > 0.f, "a loaded scale must be positive and finite");
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.find_first_not_of(" \t\r\n\v\f") != std::string::npos, "a blank file named a scale");
  } else {
    FUZZ_CHECK(std::memcmp(&scale, &kSentinel, sizeof(float)) == 0, "a refused preference changed the scale");
  }

  const float editorScale = quillmere::editor::LoadEditorDrawScale();
  FUZZ_CHECK(editorScale >= kMinDrawScale && editorScale <= kMaxDrawScale,
             "the editor must open inside its scale range, got " + std::to_string(editorScale));
  if (!loaded) FUZZ_CHECK(editorScale == 1.f, "without a readable preference the editor opens at 100 %");

  // A scale the editor uses is written back and read back the same (to the
  // file's four decimals).
  if (loaded && scale >= kMinDrawScale && scale <= kMaxDrawScale) {
    FUZZ_CHECK(quillmere::prefs::SaveDisplayScale(quillmere::editor::kPrefsIdentifier, scale),
               "a loaded scale could not be saved again");
    float again = 0.f;
    FUZZ_CHECK(quillmere::prefs::LoadDisplayScale(quillmere::editor::kPrefsIdentifier, again) &&
                   std::fabs(again - scale) <= 0.00005f + scale * 1e-6f,
               "a saved scale must read back");
  }
  return 0;
}
