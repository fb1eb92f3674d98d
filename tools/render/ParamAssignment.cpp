// Resolving parameter assignments against the plug-in's own parameter texts.
#include "tools/render/ParamAssignment.h"

#include "tools/render/RenderError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace quillmere::render {

namespace {

// Only spaces and tabs are removed. A text made entirely of blanks becomes empty.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The characters are passed as unsigned char because std::tolower is undefined for negative char
// values. Texts of different lengths never match.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A leading number and what follows it ("-20.0 dB" -> -20.0, "dB").
struct NumberAndUnit {
  double value;
  std::string unit;
  int decimals;  // digits after the decimal point as written
};

// The number of decimals is counted up to any exponent. "1.50e2 dB" gives 2 decimals and the unit
// "dB", and "-20.0 dB" gives 1 decimal. Text that is not a number, or that reads as inf or nan,
// yields nullopt.
std::optional<NumberAndUnit> splitNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  const std::string number(begin, static_cast<std::size_t>(end - begin));
  // strtod also reads hexadecimal and exponents; plain decimals are what the plug-in shows.
  if (number.find_first_of("xXpP") != std::string::npos) return std::nullopt;
  const auto point = number.find('.');
  const auto exponent = number.find_first_of("eE");
  int decimals = 0;
  if (point != std::string::npos)
    decimals = static_cast<int>((exponent == std::string::npos ? number.size() : exponent) - point - 1);
  return NumberAndUnit{value, trim(std::string(end)), decimals};
}

// Parameters without info are skipped. The resulting comma-separated list is used only in the
// unknown-name error.
std::string parameterNames(const clapHost::PluginInstance& plugin) {
  std::string names;
  for (uint32_t i = 0; i < plugin.paramCount(); ++i) {
    if (const auto info = plugin.paramInfo(i)) names += (names.empty() ? "" : ", ") + std::string(info->name);
  }
  return names;
}

// The switch's integer values are walked from ceil(min) to max; a range of 0..2 asks for the texts
// of 0, 1 and 2. The first text matching case-insensitively wins. If none matches, the error lists
// every choice the plug-in could show.
ParamAssignment resolveSwitch(const clapHost::PluginInstance& plugin, const clap_param_info_t& info,
                              const std::string& valueText) {
  std::string choices;
  for (double v = std::ceil(info.min_value); v <= info.max_value; v += 1.0) {
    const auto shown = plugin.valueToText(info.id, v);
    if (!shown) continue;
    choices += (choices.empty() ? "" : ", ") + *shown;
    if (!equalsIgnoringCase(*shown, valueText)) continue;
    // Let the plug-in parse its own text, then make sure it lands where the text said.
    const auto parsed = plugin.textToValue(info.id, *shown);
    // A round trip through textToValue and back must give the same text. Otherwise the stored
    // value would not be the one the user named.
    if (!parsed || plugin.valueToText(info.id, *parsed) != shown)
      throw RenderError(std::string(info.name) + ": the plug-in does not accept its own text '" + *shown + "'");
    // The plug-in's own spelling is returned, not the user's casing.
    return {info.id, info.name, *parsed, *shown};
  }
  throw RenderError(std::string(info.name) + " cannot be '" + valueText + "' (choose one of: " + choices + ")");
}

// The number at one end of a continuous range: the end's own text, or, when
// that end has a name ("Off"), the text just inside it ("10 Hz").
std::optional<NumberAndUnit> endNumber(const clapHost::PluginInstance& plugin, const clap_param_info_t& info,
                                       double end, double inward) {
  // The end itself is tried first, then the point just inside it. The first of these whose text
  // starts with a number supplies the value and unit.
  for (const double value : {end, end + inward}) {
    const auto text = plugin.valueToText(info.id, value);
    if (const auto number = text ? splitNumber(*text) : std::nullopt) return number;
  }
  return std::nullopt;
}

ParamAssignment resolveContinuous(const clapHost::PluginInstance& plugin, const clap_param_info_t& info,
                                  const std::string& valueText) {
  const std::string name = info.name;
  const auto lowest = plugin.valueToText(info.id, info.min_value);
  const auto highest = plugin.valueToText(info.id, info.max_value);
  // The inward step is a billionth of the range. For a range of 0..1000 it is 1e-6, close enough
  // to land on the same displayed number.
  const double inward = (info.max_value - info.min_value) * 1e-9;
  const auto lowestNumber = endNumber(plugin, info, info.min_value, inward);
  const auto highestNumber = endNumber(plugin, info, info.max_value, -inward);
  // The unit comes from the lowest end when that end has a number. Otherwise it comes from the
  // highest end, and otherwise it is empty.
  const std::string unit = lowestNumber ? lowestNumber->unit : highestNumber ? highestNumber->unit : "";

  // A value with a name of its own ("Detector HPF=off"), in any case.
  for (const auto& end : {lowest, highest}) {
    // Only an end whose text is not a number counts as a named value. It is accepted only if it
    // survives the same round trip as a switch text.
    if (!end || splitNumber(*end) || !equalsIgnoringCase(*end, valueText)) continue;
    const auto hostValue = plugin.textToValue(info.id, *end);
    if (hostValue && plugin.valueToText(info.id, *hostValue) == end) return {info.id, name, *hostValue, *end};
  }

  const auto requested = splitNumber(valueText);
  // The unit may be left out, but if given it must match the parameter's unit ignoring case. With
  // a dB parameter, "-20" and "-20 db" pass, while "-20 Hz" is refused.
  if (!requested || (!requested->unit.empty() && !equalsIgnoringCase(requested->unit, unit)))
    throw RenderError(name + " needs a number" + (unit.empty() ? "" : " in " + unit) + ", not '" + valueText + "'");

  auto outside = [&] {
    return RenderError(name + " " + valueText + " is outside " + (lowest ? *lowest : "?") + " .. " +
                       (highest ? *highest : "?"));
  };
  // Half a step of the last digit the plug-in shows: closer than that is the same value.
  auto tolerance = [](int decimals) { return 0.5 * std::pow(10.0, -decimals) + 1e-9; };
  // The range is checked only when both ends give numbers. Taking min and max keeps the check
  // correct for ranges that display in descending order.
  if (lowestNumber && highestNumber) {
    const double low = std::min(lowestNumber->value, highestNumber->value);
    const double high = std::max(lowestNumber->value, highestNumber->value);
    if (requested->value < low - tolerance(lowestNumber->decimals) ||
        requested->value > high + tolerance(highestNumber->decimals))
      throw outside();
  }

  // The caller trimmed valueText and splitNumber trimmed the unit, so the unit is exactly the
  // text's suffix. "-20 dB" becomes "-20 ", which trims to "-20".
  const std::string numberText = valueText.substr(0, valueText.size() - requested->unit.size());
  const auto hostValue = plugin.textToValue(info.id, trim(numberText));
  if (!hostValue) throw RenderError(name + ": the plug-in refuses '" + valueText + "'");
  const auto shown = plugin.valueToText(info.id, *hostValue);
  // An end with a name shows that name for its number ("10 Hz" reads "Off").
  const auto shownNumber = shown == lowest ? lowestNumber : shown == highest ? highestNumber
                                                          : shown ? splitNumber(*shown) : std::nullopt;
  // With one decimal shown the tolerance is 0.05. A request of 2.47 shown as "2.5" passes, but 2.6
  // shown as "2.5" throws, because the plug-in quantised the value.
  if (!shownNumber || std::fabs(shownNumber->value - requested->value) > tolerance(shownNumber->decimals))
    throw RenderError(name + " cannot be set to " + valueText + " (the plug-in shows " + shown.value_or("nothing") + ")");
  return {info.id, name, *hostValue, *shown};
}

}  // namespace

// The text is split at the first '='. The name is matched without regard to case, the first
// matching parameter wins, and stepped parameters are resolved as switches.
ParamAssignment resolveParamAssignment(const clapHost::PluginInstance& plugin, const std::string& assignment) {
  const auto equals = assignment.find('=');
  const std::string name = trim(assignment.substr(0, equals));
  if (equals == std::string::npos || name.empty())
    throw RenderError("--set needs PARAM=VALUE, not '" + assignment + "'");
  const std::string valueText = trim(assignment.substr(equals + 1));

  for (uint32_t i = 0; i < plugin.paramCount(); ++i) {
    const auto info = plugin.paramInfo(i);
    if (!info || !equalsIgnoringCase(info->name, name)) continue;
    // An empty value is reported only once the name is known, so an unknown name takes precedence.
    if (valueText.empty()) throw RenderError("--set " + name + " needs a value");
    return (info->flags & CLAP_PARAM_IS_STEPPED) ? resolveSwitch(plugin, *info, valueText)
                                                 : resolveContinuous(plugin, *info, valueText);
  }
  throw RenderError("unknown parameter '" + name + "' (parameters: " + parameterNames(plugin) + ")");
}

}  // namespace quillmere::render
