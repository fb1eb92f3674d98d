// "--set PARAM=VALUE": finds the parameter by its name and turns the value text into
// the host value through the plug-in's own text_to_value, refusing texts that the
// plug-in would silently map to something else.
#pragma once

#include "host/PluginInstance.h"

#include <string>

namespace quillmere::render {

struct ParamAssignment {
  clap_id id = CLAP_INVALID_ID;
  std::string name;       // as the plug-in names it
  double hostValue = 0;   // what a CLAP_EVENT_PARAM_VALUE carries
  std::string shownText;  // the plug-in's value_to_text of hostValue
};

// Throws RenderError for a malformed assignment, an unknown parameter name, a switch
// text the parameter does not show, a non-number for a continuous parameter, or a
// number the parameter cannot hold (outside its range, or shown as something else).
ParamAssignment resolveParamAssignment(const clapHost::PluginInstance& plugin, const std::string& assignment);

}  // namespace quillmere::render
