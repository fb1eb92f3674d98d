// The editor's own popup menu (see IPopupMenuControl.h).
#include "gfx/controls/IPopupMenuControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gfx/IGfxContext.h"

namespace trellis::gfx {

namespace {

// Fixed colours that ignore the style passed in: only font and size come from mText, and Draw
// picks FGColor for each row.
const IColor kPanel(255, 0x21, 0x1e, 0x1c);
const IColor kBorder(255, 0x5a, 0x52, 0x4c);
const IColor kText(255, 0xf4, 0xef, 0xe6);
const IColor kDisabledText(255, 0x7a, 0x72, 0x6b);
const IColor kHighlight(255, 0xe0, 0x66, 0x2a);
const IColor kHighlightText(255, 0x1a, 0x18, 0x17);
const IColor kSeparator(255, 0x4a, 0x44, 0x40);

constexpr float kTextInset = 14.f;   // room for the check dot on the left
constexpr float kArrowRoom = 14.f;   // room for the submenu arrow on the right
constexpr float kMinWidth = 90.f;
// Typing after a longer pause starts a new prefix instead of extending the old one.
constexpr auto kTypeAheadPause = std::chrono::milliseconds(1000);

enum EKey { kKeyReturn = 13, kKeyEscape = 27, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
            kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36 };

// `text` cut with an ellipsis to fit `width` in `style`.
std::string Fitted(IGfxContext& g, const IText& style, const std::string& text, float width) {
  // Keeps shortening from the end until the cut text plus the ellipsis fits, and returns the
  // ellipsis alone when no cut fits.
  IRECT r;
  if (g.MeasureText(style, text.c_str(), r) <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // Drop a whole UTF-8 character at a time.
    do cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
    if (!cut.empty()) cut.pop_back();
    const std::string candidate = cut + "\xE2\x80\xA6";
    if (g.MeasureText(style, candidate.c_str(), r) <= width) return candidate;
  }
  return "\xE2\x80\xA6";
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

IPopupMenuControl::IPopupMenuControl(const IRECT& editorBounds, const IText& style)
    : IControl(IRECT()), mEditorBounds(editorBounds) {
  mText = style;
  mHide = true;
  SetTargetRECT(IRECT());
}

std::string IPopupMenuControl::HighlightedText(int level) const {
  if (level < 0 || level >= NLevels()) return {};
  const Level& l = mLevels[size_t(level)];
  return l.highlight >= 0 ? (*l.items)[size_t(l.highlight)].text : std::string();
}

float IPopupMenuControl::PanelWidth(const std::vector<IPopupMenuItem>& items) const {
  float widest = 0.f;
  if (IGfxContext* g = GetUI()) {
    for (const IPopupMenuItem& item : items) {
      IRECT r;
      widest = std::max(widest, g->MeasureText(mText, item.text.c_str(), r));
    }
  }
  // A panel is at least 90 points wide and at most 60% of the editor (or 90 if that is less); with
  // no graphics context widest stays 0, and 0 + 14 + 14 + 6 rises to 90.
  const float maxWidth = std::max(kMinWidth, mEditorBounds.W() * 0.6f);
  return std::clamp(widest + kTextInset + kArrowRoom + 2 * kPadding, kMinWidth, maxWidth);
}

void IPopupMenuControl::Open(std::vector<IPopupMenuItem> items, const IRECT& anchor) {
  Close();
  if (items.empty()) return;
  // The top level points into mItems and each submenu level into a submenu vector inside it, so
  // mItems must not change while levels exist.
  mItems = std::move(items);
  mTyped.clear();
  PushLevel(&mItems, anchor, false);
  // The hit area becomes the whole editor, so a click outside the panels still reaches
  // OnMouseDown, which closes the menu.
  SetTargetRECT(mEditorBounds);
  mHide = false;
  Invalidate();
  // Arrow keys and Enter must reach the menu even where the host keeps the
  // keyboard for itself; handed back when the menu closes.
  if (IGfxContext* g = GetUI()) g->SetKeyboardFocus(true);
}

void IPopupMenuControl::Close() {
  if (mLevels.empty()) return;
  mLevels.clear();
  SetTargetRECT(IRECT());
  // What the panels covered is drawn again by the controls beneath.
  SetRECT(mDrawnArea.Empty() ? PanelsUnion() : mDrawnArea);
  mDrawnArea = IRECT();
  Hide(true);
  if (IGfxContext* g = GetUI()) g->SetKeyboardFocus(false);
}

void IPopupMenuControl::PushLevel(const std::vector<IPopupMenuItem>* items, const IRECT& anchor, bool beside) {
  Level level;
  level.items = items;
  // Panels keep a 2 point margin inside the editor.
  const IRECT area = mEditorBounds.GetPadded(-kEditorMargin);
  const int n = int(items->size());
  // Example: an area 300 points high fits (300 - 6) / 15 = 19 rows; a longer list shows (300 - 6 -
  // 20) / 15 = 18 rows between the two scroll strips, a panel 18 * 15 + 6 + 20 = 296 high.
  const int rowsThatFit = std::max(1, int((area.H() - 2 * kPadding) / kRowHeight));
  // A list taller than the editor shows scroll strips above and below.
  level.visibleRows = n <= rowsThatFit ? n
                                       : std::max(1, int((area.H() - 2 * kPadding - 2 * kScrollStripHeight) /
                                                         kRowHeight));
  const float w = std::min(PanelWidth(*items), area.W());
  const float h = level.visibleRows * kRowHeight + 2 * kPadding +
                  (level.visibleRows < n ? 2 * kScrollStripHeight : 0.f);

  float x = 0.f, y = 0.f;
  if (beside) {
    // Right of the parent row, else left of the parent panel.
    x = anchor.R - 1.f;
    if (x + w > area.R) x = anchor.L - w + 1.f;
    // Raised by the padding so that the submenu's first row lines up with the parent row.
    y = anchor.T - kPadding;
  } else {
    x = anchor.L;
    const float below = area.B - anchor.B, above = anchor.T - area.T;
    // Below the anchor when the panel fits there or there is at least as much room below as above;
    // otherwise the panel ends at the anchor's top.
    y = (h <= below || below >= above) ? anchor.B : anchor.T - h;
  }
  // Keeps the panel inside the area; the max pins it to the left or top edge if it is wider or
  // taller than the area.
  x = std::clamp(x, area.L, std::max(area.L, area.R - w));
  y = std::clamp(y, area.T, std::max(area.T, area.B - h));
  level.rect = IRECT(std::round(x), std::round(y), std::round(x) + std::round(w), std::round(y) + std::round(h));
  mLevels.push_back(level);
}

IRECT IPopupMenuControl::RowRECT(const Level& level, int row) const {
  // Rows are placed by item index relative to firstVisible, and inset 1 point on each side so the
  // highlight leaves the border visible.
  const float top = level.rect.T + kPadding + (level.Scrollable() ? kScrollStripHeight : 0.f) +
                    float(row - level.firstVisible) * kRowHeight;
  return IRECT(level.rect.L + 1.f, top, level.rect.R - 1.f, top + kRowHeight);
}

IPopupMenuControl::Hit IPopupMenuControl::HitTest(float x, float y) const {
  // Deepest panel first, since a submenu may overlap its parent.
  for (int i = NLevels() - 1; i >= 0; --i) {
    const Level& l = mLevels[size_t(i)];
    if (!l.rect.Contains(x, y)) continue;
    Hit hit;
    hit.level = i;
    if (l.Scrollable()) {
      if (y < l.rect.T + kPadding + kScrollStripHeight) { hit.scroll = -1; return hit; }
      if (y >= l.rect.B - kPadding - kScrollStripHeight) { hit.scroll = 1; return hit; }
    }
    // Example: firstVisible 5 and a first row top of 113; y 140 gives floor(27 / 15) = 1, so row
    // 6.
    const int row = l.firstVisible + int(std::floor((y - RowRECT(l, l.firstVisible).T) / kRowHeight));
    if (row >= l.firstVisible && row < std::min(int(l.items->size()), l.firstVisible + l.visibleRows)) hit.row = row;
    return hit;
  }
  return {};
}

void IPopupMenuControl::Highlight(int level, int row, bool openSubmenu) {
  if (level < 0 || level >= NLevels()) return;
  Level& l = mLevels[size_t(level)];
  // Lighting the already lit row with openSubmenu keeps its open submenu; any other call cuts the
  // stack back to this level.
  const bool sameRow = l.highlight == row;
  // Deeper panels belong to another row once the highlight moves.
  if (!sameRow || !openSubmenu) mLevels.resize(size_t(level) + 1);
  Level& current = mLevels[size_t(level)];
  current.highlight = row;
  KeepVisible(current);
  // A submenu opens only when no deeper level is left, so hovering over the lit row never pushes a
  // second copy; a disabled item never opens its submenu.
  if (openSubmenu && row >= 0 && NLevels() == level + 1) {
    const IPopupMenuItem& item = (*current.items)[size_t(row)];
    if (!item.submenu.empty() && item.enabled) PushLevel(&item.submenu, RowRECT(current, row).GetPadded(0.f), true);
  }
  Invalidate();
}

void IPopupMenuControl::KeepVisible(Level& level) {
  if (level.highlight < 0) return;
  // Example: 18 visible rows from 0 and highlight 20 set firstVisible to 3, making row 20 the last
  // one shown.
  if (level.highlight < level.firstVisible) level.firstVisible = level.highlight;
  if (level.highlight >= level.firstVisible + level.visibleRows)
    level.firstVisible = level.highlight - level.visibleRows + 1;
}

void IPopupMenuControl::Scroll(int level, int rows) {
  if (level < 0 || level >= NLevels()) return;
  Level& l = mLevels[size_t(level)];
  if (!l.Scrollable()) return;
  const int maxFirst = int(l.items->size()) - l.visibleRows;
  const int first = std::clamp(l.firstVisible + rows, 0, maxFirst);
  if (first == l.firstVisible) return;
  l.firstVisible = first;
  mLevels.resize(size_t(level) + 1);  // a submenu would no longer sit beside its row
  Invalidate();
}

void IPopupMenuControl::Choose(int level, int row) {
  if (level < 0 || level >= NLevels() || row < 0) return;
  const IPopupMenuItem& item = (*mLevels[size_t(level)].items)[size_t(row)];
  if (!item.enabled) return;
  if (!item.submenu.empty()) {
    // Opens the submenu and lights its first row, as keyboard Right and Enter do.
    Highlight(level, row, true);
    if (NLevels() > level + 1) Highlight(level + 1, 0, false);
    return;
  }
  // The action may reopen the menu with new items: keep it alive past Close.
  const std::function<void()> action = item.action;
  Close();
  if (action) action();
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&) {
  const Hit hit = HitTest(x, y);
  // Outside every panel closes; a scroll strip moves one row less than a page so one row stays in
  // view; a row is lit and its submenu opened.
  if (hit.level < 0) {
    Close();
  } else if (hit.scroll != 0) {
    const Level& l = mLevels[size_t(hit.level)];
    Scroll(hit.level, hit.scroll * std::max(1, l.visibleRows - 1));
  } else if (hit.row >= 0) {
    Highlight(hit.level, hit.row, true);
  }
}

void IPopupMenuControl::OnMouseUp(float x, float y, const IMouseMod&) {
  const Hit hit = HitTest(x, y);
  // Releasing over a plain item chooses it, so press, drag and release pick in one gesture; items
  // with submenus already opened on press.
  if (hit.level >= 0 && hit.row >= 0 && hit.scroll == 0) {
    const IPopupMenuItem& item = (*mLevels[size_t(hit.level)].items)[size_t(hit.row)];
    if (item.submenu.empty()) Choose(hit.level, hit.row);
  }
}

void IPopupMenuControl::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod) { OnMouseOver(x, y, mod); }

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&) {
  const Hit hit = HitTest(x, y);
  if (hit.level < 0 || hit.scroll != 0) return;
  // A row already lit keeps its submenu, so the pointer can travel into it.
  if (hit.row < 0 || hit.row == mLevels[size_t(hit.level)].highlight) return;
  Highlight(hit.level, hit.row, true);
}

void IPopupMenuControl::OnMouseWheel(float x, float y, const IMouseMod&, float d) {
  const Hit hit = HitTest(x, y);
  // Each wheel event scrolls one row, whatever its size; Scroll ignores panels that all fit.
  if (hit.level >= 0) Scroll(hit.level, d > 0 ? -1 : 1);
}

bool IPopupMenuControl::HandleKey(const IKeyPress& key) {
  if (!IsOpen()) return false;
  const int deepest = NLevels() - 1;
  Level& l = mLevels[size_t(deepest)];
  const int n = int(l.items->size());
  switch (key.VK) {
    case kKeyEscape:
    case kKeyLeft:
      // Escape on the top level closes the menu; Left there does nothing but still counts as used.
      if (deepest == 0) {
        if (key.VK == kKeyEscape) Close();
      } else {
        mLevels.pop_back();
        Invalidate();
      }
      return true;
    case kKeyUp:
    case kKeyDown: {
      const int step = key.VK == kKeyDown ? 1 : -1;
      // With nothing lit, Down starts at the first row and Up at the last; the double modulo
      // wraps, so Up from row 0 of 5 goes to row 4.
      const int from = l.highlight < 0 ? (step > 0 ? -1 : n) : l.highlight;
      Highlight(deepest, ((from + step) % n + n) % n, false);
      return true;
    }
    case kKeyPageUp:
    case kKeyPageDown: {
      // One row less than a page, clamped to the ends; nothing lit counts as row 0.
      const int step = (key.VK == kKeyPageDown ? 1 : -1) * std::max(1, l.visibleRows - 1);
      Highlight(deepest, std::clamp(std::max(0, l.highlight) + step, 0, n - 1), false);
      return true;
    }
    case kKeyHome:
    case kKeyEnd:
      Highlight(deepest, key.VK == kKeyHome ? 0 : n - 1, false);
      return true;
    case kKeyRight:
    case kKeyReturn:
      if (l.highlight >= 0) {
        const IPopupMenuItem& item = (*l.items)[size_t(l.highlight)];
        // Right only opens submenus; Enter also chooses plain items, and with nothing lit closes
        // the menu.
        if (!item.submenu.empty() || key.VK == kKeyReturn) Choose(deepest, l.highlight);
      } else if (key.VK == kKeyReturn) {
        Close();
      }
      return true;
    default:
      break;
  }
  // Type-to-jump: the next item starting with what was typed within a second.
  const unsigned char c = static_cast<unsigned char>(key.utf8[0]);
  if (c < 0x20 || c == 0x7F || key.C || key.A) return true;  // the open menu keeps keys from the editor
  const auto now = std::chrono::steady_clock::now();
  if (now - mLastTyped > kTypeAheadPause) mTyped.clear();
  mLastTyped = now;
  mTyped += key.utf8;
  const std::string prefix = Lower(mTyped);
  // A repeated single letter steps through the items with that letter.
  const bool stepping = mTyped.size() > 1 && std::all_of(mTyped.begin(), mTyped.end(), [&](char t) { return t == mTyped[0]; });
  const std::string wanted = stepping ? prefix.substr(0, 1) : prefix;
  // Typing b twice is stepping, so the search for b starts after the lit row; typing br keeps the
  // lit row eligible, so a longer prefix refines the current match instead of skipping it. With
  // nothing lit the search starts at row 0.
  const int start = stepping || mTyped.size() == 1 ? l.highlight + 1 : std::max(0, l.highlight);
  for (int k = 0; k < n; ++k) {
    // Wraps past the last row to the top and stops at the first match; with no match the highlight
    // stays.
    const int row = (start + k) % n;
    if (Lower((*l.items)[size_t(row)].text).rfind(wanted, 0) == 0) {
      Highlight(deepest, row, false);
      break;
    }
  }
  return true;
}

IRECT IPopupMenuControl::PanelsUnion() const {
  IRECT u;
  for (const Level& l : mLevels) u = u.Empty() ? l.rect : u.Union(l.rect);
  return u;
}

void IPopupMenuControl::Invalidate() {
  const IRECT now = PanelsUnion();
  // The last drawn area joined with the panels now, so a panel that shrank or went away gets
  // repainted by what lies beneath.
  IRECT area = mDrawnArea.Empty() ? now : (now.Empty() ? mDrawnArea : mDrawnArea.Union(now));
  SetRECT(area);
  SetDirty(false);
}

void IPopupMenuControl::Draw(IGfxContext& g) {
  if (mLevels.empty()) return;
  IText style = mText;
  style.align = kAlignNear;
  style.valign = kVAlignMiddle;
  for (const Level& l : mLevels) {
    g.FillRect(kPanel, l.rect);
    g.DrawRect(kBorder, l.rect);
    const int n = int(l.items->size());
    const int last = std::min(n, l.firstVisible + l.visibleRows);
    for (int row = l.firstVisible; row < last; ++row) {
      const IPopupMenuItem& item = (*l.items)[size_t(row)];
      const IRECT r = RowRECT(l, row);
      // Disabled rows never show the highlight, even when the keyboard lands on them.
      const bool lit = row == l.highlight && item.enabled;
      if (lit) g.FillRect(kHighlight, r);
      // No separator above the first visible row, where the panel's top edge already sets the
      // group apart.
      if (item.separatorAbove && row > l.firstVisible) g.DrawLine(kSeparator, r.L + 4.f, r.T, r.R - 4.f, r.T);
      style.FGColor = lit ? kHighlightText : (item.enabled ? kText : kDisabledText);
      if (item.checked) g.FillCircle(style.FGColor, r.L + kTextInset / 2.f + 1.f, r.MH(), 2.5f);
      const IRECT textArea(r.L + kTextInset, r.T, r.R - kArrowRoom, r.B);
      g.DrawText(style, Fitted(g, style, item.text, textArea.W()).c_str(), textArea);
      if (!item.submenu.empty()) {
        const float cx = r.R - kArrowRoom / 2.f, cy = r.MH();
        g.FillTriangle(style.FGColor, cx - 2.f, cy - 3.5f, cx - 2.f, cy + 3.5f, cx + 2.5f, cy);
      }
    }
    if (l.Scrollable()) {
      const float cx = l.rect.MW();
      const float upY = l.rect.T + kPadding + kScrollStripHeight / 2.f;
      const float downY = l.rect.B - kPadding - kScrollStripHeight / 2.f;
      // Each strip's arrow is dimmed when there is nothing more to scroll that way.
      const IColor up = l.firstVisible > 0 ? kText : kDisabledText;
      const IColor down = last < n ? kText : kDisabledText;
      g.FillTriangle(up, cx - 4.f, upY + 2.f, cx + 4.f, upY + 2.f, cx, upY - 2.5f);
      g.FillTriangle(down, cx - 4.f, downY - 2.f, cx + 4.f, downY - 2.f, cx, downY + 2.5f);
    }
  }
  // Remembered for the next Invalidate or Close, which repaint this area when the panels move or
  // go.
  mDrawnArea = PanelsUnion();
}

}  // namespace trellis::gfx
