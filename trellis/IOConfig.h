// Channel I/O configurations: which bus layouts the plug-in accepts, parsed
// from a text such as "1-1 1.1-1 2.2-2" (inputs "-" outputs, buses split by ".").
#pragma once

#include <vector>

namespace trellis {

enum ERoute { kInput = 0, kOutput = 1 };

// A "*" in the configuration text: a bus whose width the host may choose.
constexpr int kWildcardBusChannels = -64;

struct BusInfo {
  ERoute direction = kInput;
  int nChannels = 0;  // kWildcardBusChannels for a wildcard bus
};

struct IOConfig {
  std::vector<BusInfo> inputBuses;
  std::vector<BusInfo> outputBuses;

  void AddBusInfo(ERoute direction, int nChannels) { Buses(direction).push_back({direction, nChannels}); }

  const std::vector<BusInfo>& Buses(ERoute direction) const { return direction == kInput ? inputBuses : outputBuses; }
  std::vector<BusInfo>& Buses(ERoute direction) { return direction == kInput ? inputBuses : outputBuses; }

  int NBuses(ERoute direction) const { return static_cast<int>(Buses(direction).size()); }

  // Channel count of one bus, 0 for a bus this configuration does not have.
  int NChansOnBus(ERoute direction, int busIdx) const {
    const auto& buses = Buses(direction);
    return busIdx >= 0 && busIdx < static_cast<int>(buses.size()) ? buses[busIdx].nChannels : 0;
  }

  // Sum of the bus widths; a wildcard bus contributes its marker value as it stands.
  int GetTotalNChannels(ERoute direction) const {
    int total = 0;
    for (const BusInfo& bus : Buses(direction)) total += bus.nChannels;
    return total;
  }

  bool ContainsWildcard(ERoute direction) const {
    for (const BusInfo& bus : Buses(direction))
      if (bus.nChannels == kWildcardBusChannels) return true;
    return false;
  }
};

}  // namespace trellis
