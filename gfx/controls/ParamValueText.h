// A parameter's value as text, both ways, for the editor's readouts and typed
// entry: the text the host shows (display text and unit), and typed text read
// leniently (unit optional and in any case, a convertible unit converted, a
// switch's state by name) and then through the parameter's own parsing,
// rounded to its step and kept in its range.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trellis/IParam.h"

namespace trellis::gfx {

// `value` in real units as the host shows it, e.g. "-18.0 dB", "8:1", "On".
std::string ParamValueText(const IParam& param, double value);

// The real value that `text` names, or nothing when it names none.
std::optional<double> ParseParamValueText(const IParam& param, std::string_view text);

}  // namespace trellis::gfx
