// Vantor's twelve parameters: their indices and the one initialiser that gives
// each its name, range, default, step, label, flags and switch texts.
#pragma once

#include "trellis/IEditorDelegate.h"

namespace quillmere {

enum EParams {
  kThreshold = 0,
  kRatio,
  kCompensation,
  kAttack,
  kRelease,
  kParallel,
  kHiRes,
  kDetectorHPF,
  kSidechain,
  kImpetus,
  kAutoMakeup,
  kMeter,
  kNumParams
};

// Initialises the delegate's first kNumParams parameters, in index order.
void InitVantorParams(trellis::IEditorDelegate& delegate);

}  // namespace quillmere
