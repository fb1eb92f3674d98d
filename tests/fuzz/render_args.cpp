// vantor-render's command line: the input, split at NUL bytes, is the list of
// arguments. Any list either parses into a complete set of options or is
// refused with a RenderError (the one error the tool reports to its user);
// nothing else may escape.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/render/RenderError.h"
#include "tools/render/RenderOptions.h"

using namespace quillmere::render;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size && arguments.size() <= 64; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  if (size == 0) arguments.clear();

  RenderOptions options;
  try {
    options = parseRenderOptions(arguments);
  } catch (const RenderError& e) {
    FUZZ_CHECK(*e.what() != '\0', "a refusal must say why");
    return 0;
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("the parser threw something other than a RenderError: ") + e.what());
  }
  if (options.showHelp || options.listPresets) return 0;
  FUZZ_CHECK(options.blockFrames >= 1 && options.blockFrames <= 65536, "a block size outside 1..65536 was accepted");
  if (options.demo) return 0;
  FUZZ_CHECK(options.inputPath.size() + options.outputPath.size() <= size,
             "the file names must come from the arguments");
  return 0;
}
