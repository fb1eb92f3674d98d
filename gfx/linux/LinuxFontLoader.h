// Finding and reading font files on Linux: from the resource directory (or an
// absolute path), from bytes in memory, or by family through fontconfig.
#pragma once

#include "gfx/GfxTypes.h"
#include "gfx/PlatformFont.h"

namespace trellis::gfx::linux_fonts {

// Null unless the bytes are a font with "head", "name" and "hhea" tables.
PlatformFontPtr LoadFromFile(const char* fileName);
PlatformFontPtr LoadFromData(const void* data, int size);
PlatformFontPtr LoadByFamily(const char* family, ETextStyle style);

}  // namespace trellis::gfx::linux_fonts
