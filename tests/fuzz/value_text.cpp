// Text typed into a value field (the editor's lenient parser) and text a host
// hands to clap.params' text_to_value, for all twelve parameters; also
// value_to_text on any host value and buffer size. Input: 8 bytes of a host
// value, 1 byte of buffer size, then the text.
// A parsed value is finite, on its step and in range, and reads back as
// itself from its own display text; text_to_value always gives a finite value
// in the host's range; value_to_text never writes past the buffer.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/controls/ParamValueText.h"
#include "tests/fuzz/FuzzInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzInstance instance;
  static const clap_plugin_params* params = instance.extension<clap_plugin_params>(CLAP_EXT_PARAMS);

  fuzz::InputReader input(data, size);
  const double hostValue = input.take<double>();
  const uint32_t bufferSize = input.take<uint8_t>();
  const auto textBytes = input.bytes(512);
  const std::string typed(textBytes.begin(), textBytes.end());
  const std::string cText(typed.c_str());  // what a C caller sees: up to the first NUL

  for (uint32_t id = 0; id < 12; ++id) {
    const trellis::IParam& param = *instance.plugin().GetParam(static_cast<int>(id));
    const std::string name = param.GetName();

    // The editor's typed entry.
    if (const auto value = trellis::gfx::ParseParamValueText(param, typed)) {
      FUZZ_CHECK(std::isfinite(*value) && *value >= param.GetMin() && *value <= param.GetMax(),
                 name + ": typed text gave a value outside the range");
      FUZZ_CHECK(param.Constrain(*value) == *value, name + ": typed text gave a value off the step");
      const std::string shown = trellis::gfx::ParamValueText(param, *value);
      const auto again = trellis::gfx::ParseParamValueText(param, shown);
      FUZZ_CHECK(again.has_value(), name + ": the display text \"" + shown + "\" does not read back");
      FUZZ_CHECK(trellis::gfx::ParamValueText(param, *again) == shown,
                 name + ": the display text \"" + shown + "\" reads back as another value");
    }

    // A host's text_to_value: never fails for a valid id, always a usable value.
    double v = -1.0;
    FUZZ_CHECK(params->text_to_value(instance.clap(), id, cText.c_str(), &v), name + ": text_to_value failed");
    clap_param_info info{};
    FUZZ_CHECK(params->get_info(instance.clap(), id, &info), name + ": no parameter info");
    FUZZ_CHECK(std::isfinite(v) && v >= info.min_value && v <= info.max_value,
               name + ": text_to_value gave " + std::to_string(v) + " for \"" + cText + "\"");

    // value_to_text on what the host may send, into a buffer of any size.
    for (const double value : {v, hostValue}) {
      std::vector<char> display(bufferSize + 1, '\x7f');
      const bool ok = params->value_to_text(instance.clap(), id, value, display.data(), bufferSize);
      FUZZ_CHECK(display[bufferSize] == '\x7f', name + ": value_to_text wrote past the buffer");
      if (ok) {
        FUZZ_CHECK(bufferSize > 0 && std::memchr(display.data(), '\0', bufferSize) != nullptr,
                   name + ": value_to_text left the text unterminated");
      }
    }
  }
  return 0;
}
