// Where a parameter change came from. Passed along with every change so that a
// reaction can tell a host automation event from an editor gesture or a recall.
#pragma once

namespace trellis {

enum EParamSource {
  kParamSourceReset = 0,     // activation: every parameter is reported once
  kParamSourceHost = 1,      // a host parameter-value event
  kParamSourceRecall = 2,    // a state load or a preset restore
  kParamSourceUI = 3,        // an editor control
  kParamSourceDelegate = 4,  // a value pushed from the plug-in side to the editor
};

}  // namespace trellis
