// The preset bar's side of the instance: attached after the rest of the
// editor, its text fed on every idle tick from the loaded preset and the
// current values, and the A/B compare buttons beside it from the live slot.
#include "gfx/IGfxContext.h"
#include "plugin/editor/PresetBarControl.h"
#include "plugin/vantor.h"

void vantor::AttachEditorPresetBar(trellis::gfx::IGfxContext& g) {
  if (!quillmere::editor::AttachPresetBar(g, *this, *this)) log(CLAP_LOG_ERROR, "Vantor cannot load presetbar.png");
  UpdatePresetBar();
}

void vantor::UpdatePresetBar() {
  const std::string text = LoadedPresetText();
  const int liveSlot = LiveCompareSlot();
  const bool offered = CompareOffered();
  WithEditor([&](trellis::gfx::IGfxContext& g) {
    if (auto* bar = dynamic_cast<quillmere::editor::PresetBarControl*>(g.GetControlWithTag(quillmere::editor::kPresetBarTag)))
      bar->SetPresetText(text);
    if (auto* buttons = dynamic_cast<quillmere::editor::CompareButtonsControl*>(
            g.GetControlWithTag(quillmere::editor::kCompareButtonsTag)))
      buttons->SetLiveSlot(liveSlot, offered);
  });
}

int vantor::LiveCompareSlot() const { return ActiveCompareSlot() == trellis::kCompareSlotB ? 1 : 0; }

bool vantor::CompareOffered() const { return !EditorHostLinkMirrorsAnotherInstance(); }

void vantor::RequestCompareSlot(int slot) {
  // Like a preset load, a switch is the main thread's business: the host
  // hears each parameter move from there, as after its own menu's switch.
  runOnMainThread([this, slot] {
    if (CompareOffered()) SwitchCompareSlot(slot == 1 ? trellis::kCompareSlotB : trellis::kCompareSlotA);
  });
}

void vantor::RequestCompareCopy(int from) {
  runOnMainThread([this, from] {
    if (CompareOffered()) CopyCompareSlot(from == 1 ? trellis::kCompareSlotB : trellis::kCompareSlotA);
  });
}
