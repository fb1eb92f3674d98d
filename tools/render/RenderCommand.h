// The three things vantor-render does: render a file, render the built-in demo, and
// list the factory presets. Each throws RenderError on failure and leaves no output.
#pragma once

#include "tools/render/RenderOptions.h"

namespace quillmere::render {

void runFileRender(const RenderOptions& options);
void runDemo(const RenderOptions& options);
void runListPresets(const RenderOptions& options);

}  // namespace quillmere::render
