// A growable byte buffer for state and presets: values are appended as their raw
// bytes (host byte order, little-endian on x86-64) and read back at a position.
// Every read returns the position after the value, or -1 when too few bytes remain.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace trellis {

class IByteChunk {
 public:
  // Appends `size` bytes; returns the new size.
  int PutBytes(const void* data, int size) {
    if (size > 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      mBytes.insert(mBytes.end(), bytes, bytes + size);
    }
    return Size();
  }

  // Copies `size` bytes at `startPos`; returns startPos + size, or -1.
  int GetBytes(void* data, int size, int startPos) const {
    if (startPos < 0 || size < 0 || static_cast<int64_t>(startPos) + size > Size()) return -1;
    if (size > 0) std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
    return startPos + size;
  }

  template <typename T>
  int Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values can be stored as bytes");
    return PutBytes(&value, static_cast<int>(sizeof(T)));
  }

  template <typename T>
  int Get(T& value, int startPos) const {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values can be read from bytes");
    return GetBytes(&value, static_cast<int>(sizeof(T)), startPos);
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  void Resize(int size) { mBytes.resize(size > 0 ? static_cast<size_t>(size) : 0); }
  void Clear() { mBytes.clear(); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace trellis
