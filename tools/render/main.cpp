// vantor-render: renders audio files through the Vantor CLAP plug-in from the command line.
#include "tools/render/RenderCommand.h"
#include "tools/render/RenderError.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// Parses the arguments after the program name and runs exactly one action. Help takes precedence,
// then the preset list, then the demo; otherwise it renders files. Returns 0 on success and 1
// after printing a RenderError, or any other std::exception, to stderr.
int main(int argc, char** argv) {
  using namespace quillmere::render;
  try {
    const RenderOptions options = parseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.showHelp) std::fputs(renderUsage(), stdout);
    else if (options.listPresets) runListPresets(options);
    else if (options.demo) runDemo(options);
    else runFileRender(options);
    return 0;
  } catch (const RenderError& error) {
    std::fprintf(stderr, "vantor-render: %s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantor-render: unexpected failure: %s\n", error.what());
  }
  return 1;
}
