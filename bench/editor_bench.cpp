// Cost of drawing Vantor's editor on the display thread, offscreen with the
// built artwork: a whole frame (opening, resizing, exposure) against the
// frame of one moving control (automation, a meter), at 100 % and 200 %.
// The second is what a playing session pays sixty times a second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gfx/controls/IBitmapMeterControl.h"
#include "plugin/editor/EditorLayout.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using namespace editortest;

// One open editor at `scale`, laid out as the plug-in lays it out.
class BenchEditor {
 public:
  explicit BenchEditor(float scale) {
    delegate.SetMakeGraphicsFunc([this, scale]() -> IGfxContext* {
      return new OffscreenGraphics(delegate, quillmere::editor::kEditorWidthPt, quillmere::editor::kEditorHeightPt,
                                   scale);
    });
    delegate.SetLayoutFunc([](IGfxContext* g) { quillmere::editor::LayoutEditor(*g, 0); });
    delegate.OpenWindow(nullptr);
    graphics = static_cast<OffscreenGraphics*>(delegate.GetUI());
    graphics->DrawAll();
  }
  ~BenchEditor() { delegate.CloseWindow(); }
  BenchEditor(const BenchEditor&) = delete;
  BenchEditor& operator=(const BenchEditor&) = delete;

  TestEditorDelegate delegate;
  OffscreenGraphics* graphics = nullptr;
};

float ScaleOf(const benchmark::State& state) { return float(state.range(0)) / 100.f; }

// Runs `frame` on an editor at the benchmark's scale, drawn from the built artwork.
template <typename Frame>
void WithEditor(benchmark::State& state, Frame frame) {
  ResourceDirectory resources{VANTOR_RESOURCES_DIR};
  if (!resources.ok) {
    state.SkipWithError("no resource folder");
    return;
  }
  BenchEditor editor(ScaleOf(state));
  frame(editor);
}

void BM_EditorWholeFrame(benchmark::State& state) {
  WithEditor(state, [&](BenchEditor& editor) {
    for (auto _ : state) editor.graphics->DrawAll();
  });
}
BENCHMARK(BM_EditorWholeFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EditorOneKnobFrame(benchmark::State& state) {
  WithEditor(state, [&](BenchEditor& editor) {
    double value = 0.0;
    for (auto _ : state) {
      value = value > 0.5 ? 0.0 : 1.0;
      editor.delegate.SendParameterValueFromDelegate(quillmere::kParallel, value, true);
      benchmark::DoNotOptimize(editor.graphics->DrawDirty());
    }
  });
}
BENCHMARK(BM_EditorOneKnobFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// A meter tick while music plays: both meters step to a new level, which
// mostly shows a film-strip frame not drawn just before (a swell from -50 to
// -6 dB and back over 40 ticks).
void BM_EditorMeterTickFrame(benchmark::State& state) {
  WithEditor(state, [&](BenchEditor& editor) {
    using Meter = trellis::gfx::IBitmapMeterControl<1>;
    auto* upper = dynamic_cast<Meter*>(editor.graphics->GetControlWithTag(quillmere::editor::kUpperMeterTag));
    auto* lower = dynamic_cast<Meter*>(editor.graphics->GetControlWithTag(quillmere::editor::kLowerMeterTag));
    if (!upper || !lower) {
      state.SkipWithError("no meters");
      return;
    }
    double now = 1000.0;
    int tick = 0;
    for (auto _ : state) {
      const double swell = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(tick++ % 40) / 40.0);
      const double level = std::pow(10.0, (-50.0 + 44.0 * swell) / 20.0);
      now += 1.0 / 60.0;
      upper->ApplyLevel(level, now);
      lower->ApplyLevel(level * 0.5, now);
      benchmark::DoNotOptimize(editor.graphics->DrawDirty());
    }
  });
}
BENCHMARK(BM_EditorMeterTickFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
