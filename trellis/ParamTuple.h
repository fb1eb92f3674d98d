// A parameter index with a value: what controls hold and what the parameter
// rings between threads carry.
#pragma once

namespace trellis {

struct ParamTuple {
  int idx = -1;        // -1: no parameter
  double value = 0.0;  // real units in the rings, normalised inside controls
};

}  // namespace trellis
