// Non-destructive modulation: the host adds an amount to a parameter's base
// value without moving it. The signal path hears clamp(base + amount) from the
// event's sample on; the base value (what the host automates, the editor
// shows, the state saves and params.get_value returns) stays where it was.
#include <algorithm>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

bool IClapPlugin::IsModulatable(int paramIdx) const noexcept {
  return IsValidParamId(static_cast<clap_id>(paramIdx)) && IsContinuous(paramIdx);
}

void IClapPlugin::SetModulation(int paramIdx, double amount) noexcept {
  if (!IsModulatable(paramIdx)) return;
  std::atomic<double>& slot = mModulation[static_cast<size_t>(paramIdx)];
  if (slot.load(std::memory_order_relaxed) == amount) return;
  slot.store(amount, std::memory_order_relaxed);
  OnParamChange(paramIdx, kParamSourceHost, -1);
}

void IClapPlugin::ClearModulation() noexcept {
  for (int i = 0; i < NParams(); ++i) {
    std::atomic<double>& slot = mModulation[static_cast<size_t>(i)];
    if (slot.exchange(0.0, std::memory_order_relaxed) != 0.0) OnParamChange(i, kParamSourceReset, -1);
  }
}

double IClapPlugin::ModulatedValue(int paramIdx) const noexcept {
  const IParam* param = GetParam(paramIdx);
  const double amount = mModulation[static_cast<size_t>(paramIdx)].load(std::memory_order_relaxed);
  if (amount == 0.0) return param->Value();
  // Continuous parameters are seen by the host normalised: the amount is in
  // those units.
  const double normalized = std::clamp(param->ToNormalized(param->Value()) + amount, 0.0, 1.0);
  return param->FromNormalized(normalized);
}

}  // namespace trellis
