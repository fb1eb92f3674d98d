// Bitmap cache keyed by "name-<scale>x" (knob.png-2.0x).
#include "gfx/BitmapCache.h"

#include <cstdio>
#include <functional>

namespace trellis::gfx {

// Built on first call and kept for the life of the process, so every graphics context reaches the
// same entries and counter.
BitmapCache& BitmapCache::Instance() {
  static BitmapCache cache;
  return cache;
}

void BitmapCache::RetainContext() {
  std::lock_guard lock(mMutex);
  ++mContexts;
}

// Only the call that brings the count to zero or below clears the entries, whose unique_ptrs
// delete the bitmaps, and frees the vector's storage; earlier calls return false and leave every
// entry in place.
bool BitmapCache::ReleaseContext() {
  std::lock_guard lock(mMutex);
  if (--mContexts > 0) return false;
  mEntries.clear();
  mEntries.shrink_to_fit();
  return true;
}

// The scale is printed to one decimal, so 2.0 gives knob.png-2.0x, but 2.04 gives the same text
// and hash as 2.0.
size_t BitmapCache::KeyHash(const std::string& name, float scale) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%.1fx", double(scale));
  return std::hash<std::string>{}(name + suffix);
}

APIBitmap* BitmapCache::FindLocked(const std::string& name, float scale) const {
  const size_t hash = KeyHash(name, scale);
  for (const Entry& entry : mEntries) {
    // The hash only filters out entries; the exact scale and name decide the match.
    if (entry.keyHash == hash && entry.scale == scale && entry.name == name) return entry.bitmap.get();
  }
  return nullptr;
}

void BitmapCache::AddLocked(APIBitmap* bitmap, const std::string& name, float scale) {
  mEntries.push_back({name, scale, KeyHash(name, scale), std::unique_ptr<APIBitmap>(bitmap)});
}

void BitmapCache::RemoveLocked(APIBitmap* bitmap) {
  std::erase_if(mEntries, [bitmap](const Entry& entry) { return entry.bitmap.get() == bitmap; });
}

}  // namespace trellis::gfx
