// Dirty-rectangle list optimisation: containment, overlap cutting, edge merging.
#include "gfx/IRECTList.h"

namespace trellis::gfx {

namespace {

// Strict comparison: zero-width and inverted rectangles both count as empty and are dropped at the
// start of Optimize.
bool HasArea(const IRECT& r) { return r.W() > 0.f && r.H() > 0.f; }

bool Overlaps(const IRECT& a, const IRECT& b) {
  // Strict, so rectangles that only touch along an edge do not overlap; they survive pass 1 and
  // may merge in pass 2.
  return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

// Inclusive: identical rectangles cover each other. Optimize tests Covers(a, b) first, so the
// later duplicate is erased.
bool Covers(const IRECT& outer, const IRECT& inner) {
  return inner.L >= outer.L && inner.R <= outer.R && inner.T >= outer.T && inner.B <= outer.B;
}

// `a` minus its overlap with `b`, as up to four disjoint pieces.
std::vector<IRECT> Subtract(const IRECT& a, const IRECT& b) {
  // Assumes a and b overlap. Top and bottom bands span a's full width; side pieces span only the
  // shared vertical band. Example: a {0,0,10,10}, b {5,5,20,20} gives {0,0,10,5} and {0,5,5,10}.
  std::vector<IRECT> pieces;
  if (b.T > a.T) pieces.push_back({a.L, a.T, a.R, b.T});
  if (b.B < a.B) pieces.push_back({a.L, b.B, a.R, a.B});
  const float bandTop = std::max(a.T, b.T), bandBottom = std::min(a.B, b.B);
  if (b.L > a.L) pieces.push_back({a.L, bandTop, b.L, bandBottom});
  if (b.R < a.R) pieces.push_back({b.R, bandTop, a.R, bandBottom});
  return pieces;
}

bool SharesFullEdge(const IRECT& a, const IRECT& b) {
  // Inclusive, so touching or overlapping rectangles of the same column or row merge, and their
  // Union is exactly their combined area.
  const bool sameColumn = a.L == b.L && a.R == b.R && a.T <= b.B && b.T <= a.B;
  const bool sameRow = a.T == b.T && a.B == b.B && a.L <= b.R && b.L <= a.R;
  return sameColumn || sameRow;
}

}  // namespace

IRECT IRECTList::Bounds() const {
  IRECT bounds;
  for (const IRECT& r : mRects) bounds = bounds.Union(r);
  return bounds;
}

void IRECTList::PixelAlign(float scale) {
  for (IRECT& r : mRects) r = r.GetPixelAligned(scale);
}

void IRECTList::Optimize() {
  // Drops empty rectangles before the containment tests, so nothing is kept for covering nothing.
  std::erase_if(mRects, [](const IRECT& r) { return !HasArea(r); });

  // Pass 1: drop covered rectangles, cut overlaps out of the smaller one.
  bool changed = true;
  while (changed) {
    changed = false;
    // Any erase or insert shifts indices, so each change ends both loops and the scan restarts
    // from the start.
    for (size_t i = 0; i < mRects.size() && !changed; ++i) {
      for (size_t j = i + 1; j < mRects.size() && !changed; ++j) {
        const IRECT a = mRects[i], b = mRects[j];
        if (Covers(a, b)) {
          mRects.erase(mRects.begin() + long(j));
          changed = true;
        } else if (Covers(b, a)) {
          mRects.erase(mRects.begin() + long(i));
          changed = true;
        } else if (Overlaps(a, b)) {
          // The smaller rectangle is cut (i on equal area). Its pieces go to the end and are
          // rechecked against the others on the restart.
          const size_t cut = a.Area() <= b.Area() ? i : j;
          const IRECT keep = cut == i ? b : a;
          const std::vector<IRECT> pieces = Subtract(mRects[cut], keep);
          mRects.erase(mRects.begin() + long(cut));
          mRects.insert(mRects.end(), pieces.begin(), pieces.end());
          changed = true;
        }
      }
    }
  }

  // Pass 2: merge neighbours that share a whole edge, restarting after each merge.
  changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < mRects.size() && !changed; ++i) {
      for (size_t j = i + 1; j < mRects.size() && !changed; ++j) {
        if (SharesFullEdge(mRects[i], mRects[j])) {
          mRects[i] = mRects[i].Union(mRects[j]);
          mRects.erase(mRects.begin() + long(j));
          changed = true;
        }
      }
    }
  }
}

}  // namespace trellis::gfx
