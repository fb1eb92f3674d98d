// xdg-open through posix_spawnp: the target is one argument, never shell text.
#include "gfx/linux/XdgOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace trellis::gfx::linux_input {

bool LaunchWithXdgOpen(const char* target) {
  if (!target || !*target) return false;
  try {
    std::thread([copy = std::string(target)]() mutable {
      char program[] = "xdg-open";
      char* argv[] = {program, copy.data(), nullptr};
      pid_t child = 0;
      if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
      // Reap the child so that no zombie remains.
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread could be started: opening is best effort.
  }
  return true;
}

}  // namespace trellis::gfx::linux_input
