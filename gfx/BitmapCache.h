// The process-wide cache of decoded bitmaps, shared by every graphics context:
// one entry per (resource name, pixel scale). The last context to go empties it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/GfxTypes.h"

namespace trellis::gfx {

class BitmapCache {
 public:
  static BitmapCache& Instance();

  // One per graphics context: construction retains, destruction releases.
  // Releasing the last one empties the cache and returns true.
  void RetainContext();
  bool ReleaseContext();

  // Callers hold Mutex() around the *Locked operations.
  std::recursive_mutex& Mutex() { return mMutex; }
  APIBitmap* FindLocked(const std::string& name, float scale) const;
  // Takes ownership.
  void AddLocked(APIBitmap* bitmap, const std::string& name, float scale);
  // Deletes the bitmap when the cache holds it.
  void RemoveLocked(APIBitmap* bitmap);
  int SizeLocked() const { return int(mEntries.size()); }

 private:
  struct Entry {
    std::string name;
    float scale;
    size_t keyHash;
    std::unique_ptr<APIBitmap> bitmap;
  };
  static size_t KeyHash(const std::string& name, float scale);

  std::recursive_mutex mMutex;
  std::vector<Entry> mEntries;
  int mContexts = 0;
};

}  // namespace trellis::gfx
