// clap.params: how the parameters look to the host. Continuous parameters are
// seen normalised; switches, enums and integers in their real values.
#include <cmath>
#include <cstring>
#include <string>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Copies at most size - 1 bytes and always terminates the result; a null source gives an empty
// string. size must not be zero.
void CopyName(char* dest, const char* src, size_t size) {
  std::strncpy(dest, src ? src : "", size - 1);
  dest[size - 1] = '\0';
}

}  // namespace

uint32_t IClapPlugin::paramsCount() const noexcept { return static_cast<uint32_t>(NParams()); }

bool IClapPlugin::paramsInfo(uint32_t paramIndex, clap_param_info* info) const noexcept {
  if (!info || !IsValidParamId(paramIndex)) return false;
  const IParam* param = GetParam(static_cast<int>(paramIndex));
  // Only double parameters are treated as continuous and published on 0..1; every other type is
  // marked stepped and published in its own range.
  const bool continuous = param->Type() == kParamTypeDouble;
  clap_param_info_flags flags = CLAP_PARAM_REQUIRES_PROCESS;
  if (!continuous) flags |= CLAP_PARAM_IS_STEPPED;
  if (!(param->GetFlags() & kParamFlagNotAutomatable)) flags |= CLAP_PARAM_IS_AUTOMATABLE;
  if (IsModulatable(static_cast<int>(paramIndex))) flags |= CLAP_PARAM_IS_MODULATABLE;

  *info = clap_param_info{};
  // The parameter's index is also its CLAP id, so ids run from 0 to count - 1.
  info->id = paramIndex;
  info->flags = flags;
  info->cookie = nullptr;
  CopyName(info->name, param->GetName(), sizeof(info->name));
  CopyName(info->module, param->GetGroup(), sizeof(info->module));
  if (continuous) {
    info->min_value = 0.0;
    info->max_value = 1.0;
    // GetDefault(true) gives the default in normalised form, matching the 0..1 range published
    // above.
    info->default_value = param->GetDefault(true);
  } else {
    info->min_value = param->GetMin();
    info->max_value = param->GetMax();
    info->default_value = param->GetDefault(false);
  }
  return true;
}

bool IClapPlugin::paramsValue(clap_id paramId, double* value) noexcept {
  if (!value || !IsValidParamId(paramId)) return false;
  const IParam* param = GetParam(static_cast<int>(paramId));
  *value = IsContinuous(static_cast<int>(paramId)) ? param->ToNormalized(param->Value()) : param->Value();
  return true;
}

bool IClapPlugin::paramsValueToText(clap_id paramId, double value, char* display, uint32_t size) noexcept {
  if (!display || size == 0 || !IsValidParamId(paramId)) return false;
  const IParam* param = GetParam(static_cast<int>(paramId));
  std::string text;
  // For stepped parameters the host passes a real value, which Constrain keeps within the
  // parameter's range.
  double real = param->Constrain(value);
  if (IsContinuous(static_cast<int>(paramId))) {
    // For continuous parameters the host passes a normalised value; it is turned into a real value
    // and back, clamped to 0..1, and then converted once more for display.
    const double n = std::clamp(param->ToNormalized(param->FromNormalized(value)), 0.0, 1.0);
    real = param->FromNormalized(n);
  }
  param->GetDisplay(real, false, text, true);
  const char* label = param->GetLabelFor(real);
  if (label && *label) {
    text += ' ';
    text += label;
  }
  // An empty text is written as an empty string and still counts as success.
  if (text.empty()) {
    display[0] = '\0';
    return true;
  }
  // The text and its terminator must both fit: 15 characters need a size of 16, otherwise the call
  // fails and display is left unwritten.
  if (text.size() >= size) return false;
  std::memcpy(display, text.c_str(), text.size() + 1);
  return true;
}

bool IClapPlugin::paramsTextToValue(clap_id paramId, const char* display, double* value) noexcept {
  if (!display || !value || !IsValidParamId(paramId)) return false;
  const IParam* param = GetParam(static_cast<int>(paramId));
  // The parsed real value is returned normalised for continuous parameters and unchanged for the
  // others, matching what paramsValue reports.
  const double v = param->StringToValue(display);
  *value = IsContinuous(static_cast<int>(paramId)) ? param->ToNormalized(v) : v;
  return true;
}

void IClapPlugin::paramsFlush(const clap_input_events* in, const clap_output_events* out) noexcept {
  // The host's incoming events are applied first, and then the plug-in's pending parameter output
  // is written to the host's queue.
  ProcessInputEvents(in);
  ProcessOutputParams(out);
}

}  // namespace trellis
