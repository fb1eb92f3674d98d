// Translation tables of the X11 window that need no X server: key symbols,
// cursor glyphs and text/uri-list drops.
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "gfx/linux/LinuxInput.h"
#include "gfx/linux/XdgOpen.h"

using namespace trellis::gfx;

// Upper- and lower-case letters map to the same code, and keypad digits give 96 to 105. Left and
// right modifiers collapse to one code, and Meta shares Alt's 18. Function keys, punctuation and
// accented letters give 0.
TEST(LinuxInput, VirtualKeys) {
  const std::pair<unsigned long, int> cases[] = {
      {XK_space, 32},     {XK_BackSpace, 8}, {XK_Tab, 9},        {XK_Return, 13},  {XK_KP_Enter, 13},
      {XK_Escape, 27},    {XK_Prior, 33},    {XK_Next, 34},      {XK_End, 35},     {XK_Home, 36},
      {XK_Left, 37},      {XK_Up, 38},       {XK_Right, 39},     {XK_Down, 40},    {XK_Delete, 46},
      {XK_KP_0, 96},      {XK_KP_9, 105},    {XK_Shift_R, 16},   {XK_Control_L, 17}, {XK_Alt_R, 18},
      {XK_Meta_L, 18},    {XK_a, 65},        {XK_z, 90},         {XK_A, 65},       {XK_Z, 90},
      {XK_0, 48},         {XK_9, 57},        {XK_F1, 0},         {XK_exclam, 0},   {XK_adiaeresis, 0},
  };
  for (const auto& [keySym, vk] : cases) {
    EXPECT_EQ(linux_input::VirtualKeyFromKeySym(keySym), vk) << "keysym 0x" << std::hex << keySym;
  }
}

TEST(LinuxInput, CursorGlyphs) {
  EXPECT_EQ(linux_input::CursorFontGlyph(kCursorArrow), unsigned(XC_left_ptr));
  EXPECT_EQ(linux_input::CursorFontGlyph(kCursorSizeNWSE), unsigned(XC_bottom_right_corner));
  EXPECT_EQ(linux_input::CursorFontGlyph(kCursorNo), unsigned(XC_X_cursor));
  EXPECT_EQ(linux_input::CursorFontGlyph(kCursorHelp), unsigned(XC_question_arrow));
  // Values outside the cursor enum, such as 14 and -1, fall back to the left pointer.
  EXPECT_EQ(linux_input::CursorFontGlyph(14), unsigned(XC_left_ptr));
  EXPECT_EQ(linux_input::CursorFontGlyph(-1), unsigned(XC_left_ptr));
}

TEST(LinuxInput, UriListsBecomeLocalPaths) {
  struct Case {
    const char* list;
    std::vector<std::string> paths;
  };
  // Lines may end in CRLF, LF or a lone CR. Only empty or localhost hosts are kept. Comments,
  // blank lines and other schemes are skipped. %2f and %2F decode to a slash. An entry with a bad,
  // cut-off or NUL escape is dropped alone, and the entries around it survive.
  const Case cases[] = {
      {"file:///tmp/a%20b.txt\r\nfile://localhost/home/x\r\n", {"/tmp/a b.txt", "/home/x"}},
      {"file://server/share/x\nfile:///tmp/%zz\nfile:///ok", {"/ok"}},
      {"# comment\r\n\r\n\nhttp://example.com/x\nfile:///A%2fB%2Fc", {"/A/B/c"}},
      {"file:///trailing%2", {}},
      {"file:///nul%00byte\rfile:///after", {"/after"}},
      {"file://localhost", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linux_input::ParseTextUriList(c.list), c.paths) << c.list;
}

TEST(LinuxInput, XdgOpenRefusesEmptyTargets) {
  // Both a null and an empty target make the launch return false.
  EXPECT_FALSE(linux_input::LaunchWithXdgOpen(nullptr));
  EXPECT_FALSE(linux_input::LaunchWithXdgOpen(""));
}
