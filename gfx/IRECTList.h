// The dirty rectangles of one frame, with the optimisation that drops covered
// rectangles, cuts overlaps and merges neighbours before drawing.
#pragma once

#include <vector>

#include "gfx/GfxTypes.h"

namespace trellis::gfx {

class IRECTList {
 public:
  void Add(const IRECT& r) { mRects.push_back(r); }
  void Clear() { mRects.clear(); }
  int Size() const { return int(mRects.size()); }
  const IRECT& Get(int i) const { return mRects[size_t(i)]; }
  IRECT Bounds() const;

  // Every rectangle aligned outward to the pixel grid at `scale`.
  void PixelAlign(float scale);

  // Afterwards no rectangle contains or overlaps another and rectangles sharing a
  // full edge are merged; the union of the list is unchanged.
  void Optimize();

  auto begin() const { return mRects.begin(); }
  auto end() const { return mRects.end(); }

 private:
  std::vector<IRECT> mRects;
};

}  // namespace trellis::gfx
