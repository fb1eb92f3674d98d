// Pure translation helpers of the X11 window: key symbols to virtual key codes,
// cursor shapes to X cursor-font glyphs, and file drops (text/uri-list) to paths.
#pragma once

#include <string>
#include <vector>

#include "gfx/GfxTypes.h"

namespace trellis::gfx::linux_input {

// Windows-style virtual key code of an X key symbol; 0 when it has none.
int VirtualKeyFromKeySym(unsigned long keySym);

// The X cursor-font glyph for a cursor shape; values outside the table are the arrow.
unsigned int CursorFontGlyph(int cursor);

// Local file paths of a text/uri-list, in order. Lines that are comments, not
// file:// URIs, on another host, or badly percent-encoded are skipped.
std::vector<std::string> ParseTextUriList(const std::string& text);

}  // namespace trellis::gfx::linux_input
