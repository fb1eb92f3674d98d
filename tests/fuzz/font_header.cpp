// The font header parser, on the shipped font's header or anything else
// found in Vantor.resources/: any bytes, any face index, parsed without
// reading outside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/IFontInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A private copy, so ASan sees reads past the exact end of the input.
  const std::vector<uint8_t> bytes(data, data + size);
  for (int face : {0, 1, 2}) {
    const trellis::gfx::IFontInfo info(bytes.data(), bytes.size(), face);
    if (info.IsValid()) {
      volatile size_t sink = info.GetFamily().size() + info.GetStyle().size() + info.GetUnitsPerEM();
      (void)sink;
    }
  }
  return 0;
}
