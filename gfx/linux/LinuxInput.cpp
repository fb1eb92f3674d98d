// Key, cursor and drop-list translation for the X11 window.
#include "gfx/linux/LinuxInput.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace trellis::gfx::linux_input {

// Named keys come first from the switch; Return and keypad Enter both give 13, left and right
// modifiers share one code, and Meta and Alt both give 18.
int VirtualKeyFromKeySym(unsigned long keySym) {
  switch (keySym) {
    case XK_space: return 32;
    case XK_BackSpace: return 8;
    case XK_Tab: return 9;
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_Escape: return 27;
    case XK_Prior: return 33;
    case XK_Next: return 34;
    case XK_End: return 35;
    case XK_Home: return 36;
    case XK_Left: return 37;
    case XK_Up: return 38;
    case XK_Right: return 39;
    case XK_Down: return 40;
    case XK_Delete: return 46;
    case XK_Shift_L:
    case XK_Shift_R: return 16;
    case XK_Control_L:
    case XK_Control_R: return 17;
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Alt_L:
    case XK_Alt_R: return 18;
    default: break;
  }
  // Keypad digits count up from 96, so XK_KP_3 gives 99.
  if (keySym >= XK_KP_0 && keySym <= XK_KP_9) return 96 + int(keySym - XK_KP_0);
  // Lowercase letters map to their uppercase ASCII codes, so 'a' and 'A' give the same code, 65.
  if (keySym >= XK_a && keySym <= XK_z) return 'A' + int(keySym - XK_a);
  // Uppercase letters and, below, the digit row already have keysym values equal to their ASCII
  // codes, so they pass through unchanged.
  if (keySym >= XK_A && keySym <= XK_Z) return int(keySym);
  if (keySym >= XK_0 && keySym <= XK_9) return int(keySym);
  return 0;
}

unsigned int CursorFontGlyph(int cursor) {
  switch (cursor) {
    case kCursorIBeam: return XC_xterm;
    case kCursorWait: return XC_watch;
    case kCursorCross: return XC_crosshair;
    case kCursorUpArrow: return XC_sb_up_arrow;
    case kCursorSizeNWSE: return XC_bottom_right_corner;
    case kCursorSizeNESW: return XC_bottom_left_corner;
    case kCursorSizeWE: return XC_sb_h_double_arrow;
    case kCursorSizeNS: return XC_sb_v_double_arrow;
    case kCursorSizeAll: return XC_fleur;
    case kCursorNo: return XC_X_cursor;
    case kCursorHand: return XC_hand2;
    case kCursorAppStarting: return XC_watch;
    case kCursorHelp: return XC_question_arrow;
    default: return XC_left_ptr;
  }
}

namespace {

// Value 0 to 15 of a hex digit in either case, -1 for anything else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False when a '%' is not followed by two hex digits or encodes a zero byte.
bool PercentDecode(const std::string& in, std::string& out) {
  // On failure out keeps a partial result; callers use it only when true is returned.
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Two characters must follow the '%': for "ab%2" the check stops at i = 2, since 4 >= 4.
    if (i + 2 >= in.size()) return false;
    const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
    if (high < 0 || low < 0) return false;
    // For "%2F" this is 2 * 16 + 15 = 47, the '/' character.
    const char byte = char(high * 16 + low);
    if (byte == '\0') return false;
    out += byte;
    // Together with the loop's ++i this moves past both hex digits.
    i += 2;
  }
  return true;
}

}  // namespace

std::vector<std::string> ParseTextUriList(const std::string& text) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Skips the whole run of CR and LF after the line, so CRLF endings and blank lines yield no
    // empty entries.
    start = text.find_first_not_of("\r\n", end);
    if (start == std::string::npos) start = text.size();

    if (line.empty() || line[0] == '#') continue;
    static const std::string kFileScheme = "file://";
    if (line.compare(0, kFileScheme.size(), kFileScheme) != 0) continue;
    std::string location = line.substr(kFileScheme.size());
    static const std::string kLocalhost = "localhost/";
    if (location.compare(0, kLocalhost.size(), kLocalhost) == 0) location.erase(0, 9);
    if (location.empty() || location[0] != '/') continue;  // another host
    std::string path;
    if (PercentDecode(location, path)) paths.push_back(path);
  }
  return paths;
}

}  // namespace trellis::gfx::linux_input
