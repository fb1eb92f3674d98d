// A parameter that glides to its target with a one-pole step per sample, or jumps
// there when snap is set. The signal path advances it once per processed sample.
#pragma once

struct SmoothedControl {
  double coefficient = 0.999;
  bool snap = false;  // true: the current value jumps to the target
  double current = 0.0;
  double target = 0.0;

  void setTarget(double value) noexcept { target = value; }
  void snapToTarget() noexcept { current = target; }

  // current := target + (current - target) x coefficient; returns the new value.
  double step() noexcept {
    current = snap ? target : target + (current - target) * coefficient;
    return current;
  }
};
