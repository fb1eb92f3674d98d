// Presets that live in files of the plug-in's own format, beside the ones held
// inside the plug-in: where the files are and how one becomes a state chunk.
// Plain functions, so preset discovery can keep using them after the
// temporary instance it learnt them from is gone.
#pragma once

#include <string>

#include "trellis/IByteChunk.h"

namespace trellis {

struct FilePresetFormat {
  const char* fileTypeName = "";   // shown by hosts that list file types
  const char* description = "";
  const char* extension = "";      // without the dot
  const char* locationName = "";   // the host's name for the folder
  // The folder's absolute path; empty when there is none on this system.
  std::string (*folder)() = nullptr;
  // The preset in the file at `path`: its name and its state chunk. False for
  // anything that is not a valid preset file.
  bool (*read)(const char* path, std::string& name, IByteChunk& chunk) = nullptr;
};

}  // namespace trellis
