// The preset bar (see PresetBarControl.h).
#include "plugin/editor/PresetBarControl.h"

#include <algorithm>

#include "gfx/IGfxContext.h"
#include "plugin/editor/PresetMenu.h"

namespace quillmere::editor {

using namespace trellis::gfx;

namespace {

constexpr const char* kFontID = "Roboto-Regular";
const IColor kNameColour(255, 0xf4, 0xef, 0xe6);
constexpr float kMenuTextSize = 11.f;

// Strips spaces and tabs from both ends, so "  Lead \t" becomes "Lead". An empty or all-blank
// string returns empty, which AskForName treats as no name.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

PresetBarControl::PresetBarControl(float x, float y, const IBitmap& bitmap, PresetBrowser& browser,
                                   IPopupMenuControl& menu)
    : IControl(IRECT::MakeXYWH(x, y, float(bitmap.FrameWidth()), float(bitmap.FrameHeight()))),
      IBitmapBase(bitmap),
      mBrowser(browser),
      mMenu(menu) {
  AttachIControl(this);
  mText = IText(10.5f, kNameColour, kFontID, kAlignCenter, kVAlignMiddle);
}

IRECT PresetBarControl::NameRECT() const {
  return IRECT(mRECT.L + kPresetBarButtonWidth + 2.f, mRECT.T, mRECT.R - kPresetBarButtonWidth - 2.f, mRECT.B - 1.f);
}

// The idle timer calls this on every tick. An unchanged text returns false without marking the
// control dirty, so a steady name causes no redraws.
bool PresetBarControl::SetPresetText(const std::string& text) {
  if (text == mPresetText) return false;
  mPresetText = text;
  SetDirty(false);
  return true;
}

void PresetBarControl::Draw(IGfxContext& g) {
  g.DrawBitmap(mBitmap, mRECT, 1, &mBlend);
  const IRECT field = NameRECT();
  // Long names lose their end to an ellipsis rather than run over the arrows;
  // the modified mark always stays in view.
  std::string text = mPresetText;
  std::string mark;
  // The trailing " *" modified mark is set aside, so that only the name is shortened and the mark
  // is drawn after the ellipsis.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, " *") == 0) {
    text.resize(text.size() - 2);
    mark = " *";
  }
  IRECT measured;
  // Each pass drops bytes from the end and steps back over UTF-8 continuation bytes (10xxxxxx), so
  // a multi-byte character goes whole. It then measures again with the ellipsis and the mark. The
  // loop stops at the first fit, or when the name is empty, in which case only the ellipsis and
  // the mark are drawn.
  if (g.MeasureText(mText, (text + mark).c_str(), measured) > field.W()) {
    while (!text.empty()) {
      do text.pop_back();
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
      if (!text.empty()) text.pop_back();
      if (g.MeasureText(mText, (text + "\xE2\x80\xA6" + mark).c_str(), measured) <= field.W()) break;
    }
    text += "\xE2\x80\xA6";
  }
  g.DrawText(mText, (text + mark).c_str(), field);
}

void PresetBarControl::OnRescale() { RescaleBitmap(GetUI()); }

// A right click does nothing. With kPresetBarX at 234, a click at x below 248 loads the previous
// preset, and the last 14 points load the next. Anything in between opens the menu.
void PresetBarControl::OnMouseDown(float x, float, const trellis::gfx::IMouseMod& mod) {
  if (mod.R) return;
  if (x < mRECT.L + kPresetBarButtonWidth) {
    mBrowser.LoadNeighbour(-1);
  } else if (x >= mRECT.R - kPresetBarButtonWidth) {
    mBrowser.LoadNeighbour(+1);
  } else {
    OpenMenu();
  }
}

void PresetBarControl::OpenMenu() {
  PresetMenuCommands commands;
  // "Save as…" fills the field with the loaded preset's name, or "New preset" when that name is
  // empty. The false picks saving over renaming.
  commands.saveAs = [this] {
    const PresetChoice loaded = mBrowser.LoadedPreset();
    AskForName(loaded.name.empty() ? std::string("New preset") : loaded.name, false);
  };
  commands.rename = [this] { AskForName(mBrowser.LoadedPreset().name, true); };
  // "Reveal" does nothing when the browser gives no user folder path or the control has no
  // context.
  commands.reveal = [this] {
    const std::string folder = mBrowser.UserPresetFolderPath();
    if (!folder.empty() && GetUI()) GetUI()->OpenURL(folder.c_str());
  };
  mMenu.Open(BuildPresetMenu(mBrowser, commands), mRECT);
}

void PresetBarControl::AskForName(const std::string& initial, bool rename) {
  IGfxContext* g = GetUI();
  if (!g) return;
  g->SetTextEntryStyle(IText(12.f, IColor(255, 30, 30, 30), kFontID, kAlignNear, kVAlignMiddle));
  // The field reaches 30 points left of the bar, 60 points right of it and 1 point below, giving
  // room for a longer name than the bar shows.
  const IRECT field(mRECT.L - 30.f, mRECT.T, mRECT.R + 60.f, mRECT.B + 1.f);
  // The callback returns false for a blank name without calling the browser. Otherwise it returns
  // the browser's result. The error text is not used here.
  g->OpenTextEntry(field, initial, [this, rename](const std::string& text) {
    const std::string name = Trimmed(text);
    if (name.empty()) return false;
    std::string error;
    return rename ? mBrowser.RenameLoadedUserPreset(name, &error) : mBrowser.SaveUserPreset(name, &error);
  });
}

bool AttachPresetBar(IGfxContext& g, PresetBrowser& browser, CompareSwitcher& compare) {
  const IBitmap bitmap = g.LoadBitmap("presetbar.png", 1);
  // The function returns before anything is created or attached, so a missing "presetbar.png"
  // leaves the editor without the bar, the buttons and the menu.
  if (!bitmap.IsValid()) return false;
  // The menu covers the whole editor. It is attached after the bar and the buttons, so it lies
  // over them when open.
  auto* menu = new IPopupMenuControl(IRECT(0.f, 0.f, float(g.Width()), float(g.Height())),
                                     IText(kMenuTextSize, kNameColour, kFontID));
  g.AttachControl(new PresetBarControl(kPresetBarX, kPresetBarY, bitmap, browser, *menu), kPresetBarTag);
  g.AttachControl(new CompareButtonsControl(kCompareButtonsX, kCompareButtonsY, compare, *menu), kCompareButtonsTag);
  g.AttachControl(menu);
  // Keys reach the control under the pointer first; with the pointer outside
  // the editor they still reach the open menu.
  g.SetKeyHandlerFunc([menu](const trellis::IKeyPress& key, bool isUp) { return !isUp && menu->HandleKey(key); });
  return true;
}

}  // namespace quillmere::editor
