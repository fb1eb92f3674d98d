// Vantor's editor: the window size, the resources it loads and every control
// it places, with the tags by which the plug-in feeds meters and number
// displays. Free of platform code, so it lays out any graphics context.
#pragma once

#include <string>
#include <vector>

#include "gfx/IGfxContext.h"
#include "gfx/controls/ITextControl.h"

namespace quillmere::editor {

inline constexpr int kEditorWidthPt = 700;
inline constexpr int kEditorHeightPt = 249;
inline constexpr int kEditorFps = 60;
inline constexpr const char* kPrefsIdentifier = "vantor";
inline constexpr const char* kVersionText = "4.1.2";
inline constexpr float kVersionCentreY = 11.5f;
inline constexpr float kVersionLeft = 199.f;

// Tags of the controls the plug-in's idle handler feeds.
enum EControlTags { kUpperMeterTag = 0, kLowerMeterTag = 1, kAttackDisplayTag = 3, kReleaseDisplayTag = 4,
                    kImpetusDisplayTag = 5 };

// The remembered draw scale clamped to [0.5, 4] (not a number: 0.5), or 1
// when none is stored.
float LoadEditorDrawScale();

class GraphSource;

// Fills `g` with the editor's controls. `meterMode` is the Meter parameter's
// value when the editor opens: it picks the lower meter's map. With a `graph`
// source, the face's curve picture is drawn live and the graph's toggle and
// panel (GraphPanel.h) are attached, the panel shown when `graphShown`;
// without one the face keeps its artwork. When a bitmap or the font cannot
// be loaded, the editor shows a message saying so instead of its controls,
// and that message is returned (one line); empty when the editor is whole.
std::string LayoutEditor(trellis::gfx::IGfxContext& g, int meterMode, GraphSource* graph = nullptr,
                         bool graphShown = false);

// What the editor says when it cannot load its artwork: `failed` names the
// files that did not load, `resourceDir` the folder they were looked for in
// (empty when the module's own path is unknown).
std::vector<std::string> ArtworkProblemLines(const std::vector<std::string>& failed, const std::string& resourceDir);

// Places the version text left-aligned at `left` and centred on `centreY`.
void UpdateHeaderTextLayout(trellis::gfx::IGfxContext& g, trellis::gfx::ITextControl& control,
                            const trellis::gfx::IText& style, float centreY, float left);

// Action of the meter-source switch: the lower meter shows gain reduction
// while the switch is on, else the output level.
void ApplyMeterSourceSwitch(trellis::gfx::IControl* meterSwitch);

// Sets the three number displays to the current real values.
void UpdateNumberDisplays(trellis::gfx::IGfxContext& g, double attackUs, double releaseMs, double impetusPercent);

}  // namespace quillmere::editor
