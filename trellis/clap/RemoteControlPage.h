// One page of eight parameters that a host can put on a hardware controller.
#pragma once

#include <array>
#include <string>

namespace trellis {

struct RemoteControlPage {
  static constexpr int kNumSlots = 8;
  static constexpr int kEmptySlot = -1;

  std::string section;
  std::string name;
  // Parameter indices; kEmptySlot leaves a control unused.
  std::array<int, kNumSlots> params{kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                    kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
};

}  // namespace trellis
