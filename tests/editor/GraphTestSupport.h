// A stand-in for the instance behind the editor's graph (GraphSource): the
// settings and the history a test gives it, with the user's requests recorded.
#pragma once

#include <optional>
#include <vector>

#include "plugin/GainReductionHistory.h"
#include "plugin/TransferCurve.h"
#include "plugin/editor/GraphPanel.h"

namespace editortest {

class TestGraphSource : public quillmere::editor::GraphSource {
 public:
  TestGraphSource() { history.SetSampleRate(48000.0); }

  quillmere::TransferCurve CurrentTransferCurve(bool live) const override {
    return live ? liveCurve.value_or(curve) : curve;
  }
  const GainReductionHistory& LevelHistory() const override { return history; }
  bool GraphShown() const override { return shown; }
  double GraphSeconds() const override { return seconds; }
  void RequestGraphShown(bool show) override { shownRequests.push_back(show); }
  void RequestGraphSeconds(double s) override { secondsRequests.push_back(s); }

  // The plug-in's default settings: Threshold 0 dB, 4:1, no makeup.
  quillmere::TransferCurve curve = quillmere::TransferCurve::For(0.0, 4.0, false, 0.0, 0.0, false);
  std::optional<quillmere::TransferCurve> liveCurve;
  GainReductionHistory history;
  bool shown = false;
  double seconds = quillmere::editor::kDefaultGraphSeconds;
  std::vector<bool> shownRequests;
  std::vector<double> secondsRequests;
};

}  // namespace editortest
