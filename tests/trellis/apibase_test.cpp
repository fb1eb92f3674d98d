// The API base: host identification and the plumbing between host events,
// editor gestures and the plug-in.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "trellis/IApiBase.h"

namespace trellis {
namespace {

// Two parameters, one preset and an editor: enough for the queue, editor and host paths tested
// below.
Config TwoParams() {
  Config c;
  c.nParams = 2;
  c.nPresets = 1;
  c.plugHasUI = true;
  return c;
}

class Recorder : public IApiBase {
 public:
  Recorder() : IApiBase(TwoParams()) {
    GetParam(0)->InitDouble("Gain", 0, -60, 0, 0.1, "dB");
    GetParam(1)->InitEnum("Mode", 0, 3, "");
  }
  // Records each value pushed to the editor; every test here expects it in real units, not
  // normalised.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override {
    toEditor.push_back({paramIdx, value});
    EXPECT_FALSE(normalized);
  }
  void InformHostOfParamChange(int paramIdx, double normalized) override { toHost.push_back({paramIdx, normalized}); }
  // Records the source, then forwards so the base class's own handling still runs.
  void OnParamChange(int paramIdx, EParamSource source, int offset) override {
    changes.push_back({paramIdx, source});
    IApiBase::OnParamChange(paramIdx, source, offset);
  }
  void OnIdle() override { ++idles; }

  std::vector<ParamTuple> toEditor, toHost;
  std::vector<std::pair<int, EParamSource>> changes;
  std::atomic<int> idles{0};
};

TEST(ApiBase, LookUpHostByNameSubstrings) {
  const struct {
    const char* name;
    int host;
  } cases[] = {
      {"REAPER", 1},         {"Bitwig Studio", 34},  {"WaveLab Elements 12", 32}, {"WaveLab Pro", 31},
      {"Qtractor", 0},       {nullptr, 0},           {"", 0},                     {"Ableton Live 12", 9},
      {"Ardour 8.4", 28},    {"www-host standalone", 24},
  };
  for (const auto& c : cases) EXPECT_EQ(IApiBase::LookUpHost(c.name), c.host) << (c.name ? c.name : "(null)");
  // Only the first 255 characters take part.
  EXPECT_EQ(IApiBase::LookUpHost((std::string(250, 'x') + "reaper").c_str()), 0);
  EXPECT_EQ(IApiBase::LookUpHost((std::string(249, 'x') + "reaper").c_str()), 1);
}

TEST(ApiBase, HostValuesReachTheEditorUntilTheQueueIsFull) {
  Recorder r;
  // 600 host values are queued; the timer tick below forwards only the first 512, converted from
  // normalised to real units, so value 0 becomes -60 dB.
  for (int i = 0; i < 600; ++i) r.SendParameterValueFromAPI(0, i / 600.0, true);
  auto timer = Timer::Create([](Timer&) {}, 100000);
  // One tick drains the queue to the editor and calls OnIdle once.
  r.OnTimer(*timer);
  ASSERT_EQ(r.toEditor.size(), 512u);
  EXPECT_DOUBLE_EQ(r.toEditor[0].value, -60.0) << "sent in real units";
  EXPECT_DOUBLE_EQ(r.toEditor[511].value, r.GetParam(0)->FromNormalized(511 / 600.0));
  EXPECT_EQ(r.idles.load(), 1);
}

TEST(ApiBase, EditorChangesInformTheHostAndThePlugin) {
  Recorder r;
  r.SendParameterValueFromUI(0, 0.5);
  EXPECT_DOUBLE_EQ(r.GetParam(0)->Value(), -30.0);
  ASSERT_EQ(r.toHost.size(), 1u);
  EXPECT_DOUBLE_EQ(r.toHost[0].value, 0.5);
  ASSERT_FALSE(r.changes.empty());
  EXPECT_EQ(r.changes[0], (std::pair<int, EParamSource>{0, kParamSourceUI}));
  r.DirtyParametersFromUI();
  // One report from the edit above plus one per parameter gives 3.
  EXPECT_EQ(r.toHost.size(), 3u) << "every parameter once more";
}

TEST(ApiBase, IdleTimerRunsAndStops) {
  Recorder r;
  r.CreateTimer();
  // Waits at most 200 × 10 ms for two idle calls from the running timer.
  for (int i = 0; i < 200 && r.idles < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  r.DestroyTimer();
  const int seen = r.idles.load();
  EXPECT_GE(seen, 2);
  // 60 ms with no new idle call shows the timer stopped at DestroyTimer.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(r.idles.load(), seen);
}

}  // namespace
}  // namespace trellis
