// A popup menu drawn by the editor itself, over its other controls: nested
// submenus, a highlight that follows the pointer, arrow keys, Enter, Escape
// and type-to-jump, and scrolling for a list taller than the editor. Every
// panel stays inside the editor's bounds at any scale.
//
// Attach it last, so it lies on top. While closed it is hidden and takes no
// input. While open its hit area is the whole editor, so a click outside the
// panels closes it, while its drawing area is only the panels it shows (plus,
// for one frame, whatever they covered before), so opening, moving the
// highlight or closing redraws no more of the editor than changed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gfx/IControl.h"

namespace trellis::gfx {

struct IPopupMenuItem {
  std::string text;
  // Non-empty: the item opens this submenu instead of being chosen.
  std::vector<IPopupMenuItem> submenu;
  // Run after the menu has closed when the item is chosen.
  std::function<void()> action;
  bool enabled = true;
  // Marked with a dot: the current choice.
  bool checked = false;
  // A thin line above the item, to set groups apart.
  bool separatorAbove = false;
};

class IPopupMenuControl : public IControl {
 public:
  static constexpr float kRowHeight = 15.f;
  static constexpr float kPadding = 3.f;
  static constexpr float kScrollStripHeight = 10.f;
  static constexpr float kEditorMargin = 2.f;

  // `editorBounds`: the whole editor, inside which every panel stays.
  IPopupMenuControl(const IRECT& editorBounds, const IText& style);

  // Opens `items` below `anchor` (above it when there is more room there).
  // Main use: from a control's mouse handler, on the display timer thread.
  void Open(std::vector<IPopupMenuItem> items, const IRECT& anchor);
  void Close();
  bool IsOpen() const { return !mLevels.empty(); }

  // Keys while open: true when the menu used the key. Up/Down move the
  // highlight, Right/Enter open a submenu, Enter chooses, Left/Escape close
  // one level, printable characters jump to the next matching item.
  bool HandleKey(const IKeyPress& key);

  // Test and layout views: the panels shown, outermost first, and the text of
  // each one's highlighted item (empty when none).
  int NLevels() const { return int(mLevels.size()); }
  IRECT PanelRECT(int level) const { return mLevels[size_t(level)].rect; }
  std::string HighlightedText(int level) const;

  void Draw(IGfxContext& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override {}
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnKeyDown(float, float, const IKeyPress& key) override { return HandleKey(key); }

 private:
  struct Level {
    const std::vector<IPopupMenuItem>* items = nullptr;
    IRECT rect;
    int highlight = -1;
    int firstVisible = 0;
    int visibleRows = 0;
    bool Scrollable() const { return visibleRows < int(items->size()); }
  };
  struct Hit {
    int level = -1;
    int row = -1;            // item index, or -1
    int scroll = 0;          // -1 on the upper scroll strip, +1 on the lower one
  };

  // Adds a panel for `items`: beside the parent's row `parentRow` for a
  // submenu, else at `anchor`.
  void PushLevel(const std::vector<IPopupMenuItem>* items, const IRECT& anchor, bool beside);
  float PanelWidth(const std::vector<IPopupMenuItem>& items) const;
  IRECT RowRECT(const Level& level, int row) const;
  Hit HitTest(float x, float y) const;
  void Highlight(int level, int row, bool openSubmenu);
  void Scroll(int level, int rows);
  void KeepVisible(Level& level);
  void Choose(int level, int row);
  // Marks the panels for drawing, together with what they covered until now.
  void Invalidate();
  IRECT PanelsUnion() const;

  IRECT mEditorBounds;
  std::vector<IPopupMenuItem> mItems;
  std::vector<Level> mLevels;
  IRECT mDrawnArea;
  std::string mTyped;
  std::chrono::steady_clock::time_point mLastTyped;
};

}  // namespace trellis::gfx
