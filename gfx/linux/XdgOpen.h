// Opening a URL or path with the desktop's handler, without a shell.
#pragma once

namespace trellis::gfx::linux_input {

// Starts "xdg-open <target>" on a detached thread that also reaps the child;
// returns at once. False only for a null or empty target.
bool LaunchWithXdgOpen(const char* target);

}  // namespace trellis::gfx::linux_input
