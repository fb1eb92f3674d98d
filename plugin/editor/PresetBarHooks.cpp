// The preset bar's side of the instance: attached after the rest of the
// editor, and its text fed on every idle tick from the loaded preset and the
// current values.
#include "gfx/IGfxContext.h"
#include "plugin/editor/PresetBarControl.h"
#include "plugin/vantor.h"

void vantor::AttachEditorPresetBar(trellis::gfx::IGfxContext& g) {
  if (!quillmere::editor::AttachPresetBar(g, *this)) log(CLAP_LOG_ERROR, "Vantor cannot load presetbar.png");
  UpdatePresetBar();
}

void vantor::UpdatePresetBar() {
  const std::string text = LoadedPresetText();
  WithEditor([&](trellis::gfx::IGfxContext& g) {
    if (auto* bar = dynamic_cast<quillmere::editor::PresetBarControl*>(g.GetControlWithTag(quillmere::editor::kPresetBarTag)))
      bar->SetPresetText(text);
  });
}
