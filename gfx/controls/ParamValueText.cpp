// Formatting and lenient parsing of parameter values.
#include "gfx/controls/ParamValueText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace trellis::gfx {

namespace {

// ASCII lower case without spaces; other bytes (µ) stay as they are.
std::string Folded(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    folded += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

struct UnitScale {
  const char* unit;  // folded
  double scale;      // in the family's base unit
};

// Units that convert into each other; a parameter's label names one of them.
constexpr std::array<std::array<UnitScale, 5>, 4> kUnitFamilies{{
    {{{"s", 1.0}, {"ms", 1e-3}, {"us", 1e-6}, {"\xc2\xb5s", 1e-6}, {"\xce\xbcs", 1e-6}}},  // µ: micro sign, Greek mu
    {{{"hz", 1.0}, {"khz", 1e3}, {"", 0.0}, {"", 0.0}, {"", 0.0}}},
    {{{"db", 1.0}, {"", 0.0}, {"", 0.0}, {"", 0.0}, {"", 0.0}}},
    {{{"%", 1.0}, {"", 0.0}, {"", 0.0}, {"", 0.0}, {"", 0.0}}},
}};

// The factor that turns a number in `typed` into the parameter's `label` unit.
std::optional<double> UnitFactor(const std::string& typed, const std::string& label) {
  if (typed.empty() || typed == label) return 1.0;
  for (const auto& family : kUnitFamilies) {
    double from = 0.0, to = 0.0;
    for (const UnitScale& u : family) {
      if (!*u.unit) continue;
      if (typed == u.unit) from = u.scale;
      if (label == u.unit) to = u.scale;
    }
    if (from > 0.0 && to > 0.0) return from / to;
  }
  return std::nullopt;
}

}  // namespace

std::string ParamValueText(const IParam& param, double value) {
  std::string text;
  const double real = param.Constrain(value);
  param.GetDisplay(real, false, text, true);
  // Exactly what the host's parameter list shows: the label follows unless
  // the value has a name of its own ("8:1", "On", "Off").
  const char* label = param.GetLabelFor(real);
  if (label && *label) {
    text += ' ';
    text += label;
  }
  return text;
}

std::optional<double> ParseParamValueText(const IParam& param, std::string_view text) {
  const std::string typed = Folded(text);
  if (typed.empty()) return std::nullopt;

  // A named state: its name in any case, a ratio also without its ":1".
  for (int i = 0; i < param.NDisplayTexts(); ++i) {
    double value = 0.0;
    const char* name = param.GetDisplayTextAtIdx(i, &value);
    std::string folded = Folded(name);
    const bool ratio = folded.size() > 2 && folded.ends_with(":1");
    if (typed == folded || (ratio && typed == folded.substr(0, folded.size() - 2))) {
      return param.StringToValue(name);
    }
  }
  if (param.Type() == kParamTypeBool || param.Type() == kParamTypeEnum) return std::nullopt;

  // A number, then nothing, the parameter's unit or one that converts into it.
  const char* begin = typed.data();
  const char* end = typed.data() + typed.size();
  if (*begin == '+') ++begin;
  double number = 0.0;
  const auto [rest, error] = std::from_chars(begin, end, number);
  if (error != std::errc() || rest == begin) return std::nullopt;
  const std::optional<double> factor = UnitFactor(std::string(rest, end), Folded(param.GetUnitLabel()));
  if (!factor) return std::nullopt;
  const double value = number * *factor;
  if (!std::isfinite(value)) return std::nullopt;

  // Through the parameter's own parsing, then onto its step and into its range.
  char canonical[64];
  std::snprintf(canonical, sizeof canonical, "%.17g", value);
  double real = param.StringToValue(canonical);
  const double step = param.GetStep();
  if (step > 0.0) real = std::round(real / step) * step;
  return std::clamp(real, param.GetMin(), param.GetMax());
}

}  // namespace trellis::gfx
