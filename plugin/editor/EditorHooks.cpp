// The editor half of the Vantor instance: which graphics context to build,
// the layout it gets, the idle feed of the number displays and the display
// scale remembered when the editor closes, and the report of missing artwork.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "gfx/linux/IGfxX11.h"
#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"
#include "plugin/editor/GraphPanel.h"
#include "plugin/vantor.h"

using namespace quillmere;

void vantor::InstallEditor() {
  SetMakeGraphicsFunc([this]() -> trellis::gfx::IGfxContext* {
    // The graph's state is read here, on the main thread, before any display
    // thread asks for it.
    return new trellis::gfx::IGfxX11(*this, editor::kEditorWidthPt, editor::EditorHeightPt(GraphShown()),
                                     editor::kEditorFps, InitialDrawScale());
  });
  SetLayoutFunc([this](trellis::gfx::IGfxContext* g) {
    if (!g) return;
    const std::string problem = editor::LayoutEditor(*g, GetParam(kMeter)->Int(), this, GraphShown());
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

  // The graph's history from the same levels, one slice per report, timed by
  // the clock at a nominal rate (this instance runs no audio of its own): the
  // lower meter is the output or the gain reduction, as the Meter switch says.
  constexpr double kNominalRate = 48000.0;
  if (mGainReductionHistory.SampleRate() <= 0.0) mGainReductionHistory.SetSampleRate(kNominalRate);
  const auto now = std::chrono::steady_clock::now();
  if (mLastMeterReport != std::chrono::steady_clock::time_point{}) {
    const double seconds = std::min(0.5, std::chrono::duration<double>(now - mLastMeterReport).count());
    const bool reduction = GetParam(kMeter)->Int() == 1;
    const double lower = std::max(0.0, double(levels[nChans]));
    BlockPeaks peaks{std::max(0.0, double(levels[0])), std::max(0.0, double(levels[0])), reduction ? 0.0 : lower};
    const double reductionDb = reduction && lower > 0.0 ? std::min(0.0, 20.0 * std::log10(lower)) : 0.0;
    mGainReductionHistory.Add(reductionDb, static_cast<uint32_t>(seconds * mGainReductionHistory.SampleRate()), peaks);
  }
  mLastMeterReport = now;
}
