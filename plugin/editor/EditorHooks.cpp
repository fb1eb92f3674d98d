// The editor half of the Vantor instance: which graphics context to build,
// the layout it gets, the idle feed of the number displays and the display
// scale remembered when the editor closes, and the report of missing artwork.
#include "gfx/linux/IGfxX11.h"
#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"
#include "plugin/vantor.h"

using namespace quillmere;

void vantor::InstallEditor() {
  SetMakeGraphicsFunc([this]() -> trellis::gfx::IGfxContext* {
    return new trellis::gfx::IGfxX11(*this, editor::kEditorWidthPt, editor::kEditorHeightPt, editor::kEditorFps,
                                     InitialDrawScale());
  });
  SetLayoutFunc([this](trellis::gfx::IGfxContext* g) {
    if (!g) return;
    const std::string problem = editor::LayoutEditor(*g, GetParam(kMeter)->Int());
    if (problem.empty()) AttachEditorPresetBar(*g);
    // The digits are right in the first frame, not an idle tick later.
    editor::UpdateNumberDisplays(*g, GetParam(kAttack)->Value(), GetParam(kRelease)->Value(),
                                 GetParam(kImpetus)->Value());
    // Told once per instance, however often the user reopens the editor.
    if (!problem.empty() && !mArtworkProblemLogged) {
      mArtworkProblemLogged = true;
      log(CLAP_LOG_ERROR, problem.c_str());
    }
  });
}

std::unique_lock<std::recursive_mutex> vantor::LockDisplay() {
  // Called with the delegate's lock held, so the context cannot go meanwhile.
  if (auto* window = dynamic_cast<trellis::gfx::IGfxX11*>(GetUI())) return window->LockWindow();
  return {};
}

void vantor::OnUIClose() {
  if (const trellis::gfx::IGfxContext* g = GetUI()) prefs::SaveDisplayScale(editor::kPrefsIdentifier, g->GetDrawScale());
}

float vantor::InitialDrawScale() const { return editor::LoadEditorDrawScale(); }

bool vantor::HasOpenEditor() const { return EditorIsOpen(); }

void vantor::UpdateEditorDisplays() {
  const double attackUs = GetParam(kAttack)->Value();
  const double releaseMs = GetParam(kRelease)->Value();
  const double impetusPercent = GetParam(kImpetus)->Value();
  WithEditor([&](trellis::gfx::IGfxContext& g) {
    editor::UpdateNumberDisplays(g, attackUs, releaseMs, impetusPercent);
  });
}

void vantor::ShowMeterLevels(const float* levels, int count) {
  // Meter by meter, channel by channel, as MeterLevels gives them; no audio
  // thread runs here, so this thread is the senders' only producer.
  const int nChans = count >= 2 * kMeterChannels ? kMeterChannels : 1;
  if (!levels || count < 2 * nChans) return;
  mInputSender.PushLevel(0, nChans, levels[0]);
  mMeterSender.PushLevel(1, nChans, levels[nChans]);
}
