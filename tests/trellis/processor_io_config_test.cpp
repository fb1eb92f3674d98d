// Channel I/O strings: parsing, the queries built on the parsed list, and bus names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trellis/IProcessor.h"

namespace trellis {
namespace {

// Six configurations: mono or stereo main, optionally with a 1- or 2-channel second input bus,
// output as wide as the main. The widest input, "2.2", has 4 channels.
constexpr const char* kVantorIO = "1-1 1.1-1 1.2-1 2-2 2.1-2 2.2-2";

Config ConfigWithIO(const char* io) {
  Config config;
  config.channelIOStr = io;
  return config;
}

// Expected return value and list size, the largest total channel count in each direction, and the
// largest bus count in each direction.
struct ParseCase {
  const char* text;
  int nConfigs;
  int maxInChannels;
  int maxOutChannels;
  int maxInBuses;
  int maxOutBuses;
};

TEST(ProcessorIOConfig, ParseChannelIOStrCountsConfigurationsAndMaxima) {
  const ParseCase cases[] = {
      {kVantorIO, 6, 4, 2, 2, 1},
      {"", 0, 0, 0, 0, 0},
      {"   ", 0, 0, 0, 0, 0},
      {"  2-2    1-1 ", 2, 2, 2, 1, 1},  // runs of spaces are one separator
      {"2.0-2", 1, 2, 2, 1, 1},          // a zero-width bus adds nothing
      {"x.2-2", 1, 2, 2, 1, 1},          // neither does text that is no number
      {"8-2 1.1.1-1", 2, 8, 2, 3, 1},
  };
  for (const ParseCase& c : cases) {
    std::vector<IOConfig> list;
    // Starting at -1 shows that the outputs are written even when the text holds no configuration.
    int maxIn = -1, maxOut = -1, inBuses = -1, outBuses = -1;
    EXPECT_EQ(IProcessor::ParseChannelIOStr(c.text, list, maxIn, maxOut, inBuses, outBuses), c.nConfigs) << c.text;
    EXPECT_EQ(static_cast<int>(list.size()), c.nConfigs) << c.text;
    EXPECT_EQ(maxIn, c.maxInChannels) << c.text;
    EXPECT_EQ(maxOut, c.maxOutChannels) << c.text;
    EXPECT_EQ(inBuses, c.maxInBuses) << c.text;
    EXPECT_EQ(outBuses, c.maxOutBuses) << c.text;
  }
}

TEST(ProcessorIOConfig, ParsedBusesFollowTheTextInOrder) {
  std::vector<IOConfig> list;
  int maxIn, maxOut, inBuses, outBuses;
  IProcessor::ParseChannelIOStr(kVantorIO, list, maxIn, maxOut, inBuses, outBuses);
  const std::vector<std::vector<int>> expectedInputs = {{1}, {1, 1}, {1, 2}, {2}, {2, 1}, {2, 2}};
  const std::vector<int> expectedOutputs = {1, 1, 1, 2, 2, 2};
  ASSERT_EQ(list.size(), expectedInputs.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(list[i].NBuses(kInput), static_cast<int>(expectedInputs[i].size())) << i;
    for (std::size_t b = 0; b < expectedInputs[i].size(); ++b) {
      EXPECT_EQ(list[i].inputBuses[b].nChannels, expectedInputs[i][b]) << i;
      EXPECT_EQ(list[i].inputBuses[b].direction, kInput);
    }
    ASSERT_EQ(list[i].NBuses(kOutput), 1);
    EXPECT_EQ(list[i].outputBuses[0].nChannels, expectedOutputs[i]);
    EXPECT_EQ(list[i].outputBuses[0].direction, kOutput);
  }
}

TEST(ProcessorIOConfig, QueriesOnThePluginsConfigurations) {
  IProcessor processor(ConfigWithIO(kVantorIO));
  EXPECT_EQ(processor.NIOConfigs(), 6);
  EXPECT_EQ(processor.MaxNChannels(kInput), 4);
  EXPECT_EQ(processor.MaxNChannels(kOutput), 2);

  int configIdx = -1;
  EXPECT_EQ(processor.MaxNBuses(kInput, &configIdx), 2);
  // Configurations 1, 2, 4 and 5 each have 2 input buses; the last of them, 5, is reported.
  EXPECT_EQ(configIdx, 5);  // ties go to the later configuration
  EXPECT_EQ(processor.MaxNBuses(kOutput, &configIdx), 1);
  EXPECT_EQ(configIdx, 5);

  // The per-bus maximum is taken over every configuration: bus 0 reaches 2 in "2.x", bus 1 reaches
  // 2 in "1.2" and "2.2", and bus 2 never exists, giving 0.
  EXPECT_EQ(processor.MaxNChannelsForBus(kInput, 0), 2);
  EXPECT_EQ(processor.MaxNChannelsForBus(kInput, 1), 2);
  EXPECT_EQ(processor.MaxNChannelsForBus(kInput, 2), 0);
  EXPECT_EQ(processor.MaxNChannelsForBus(kOutput, 0), 2);
  EXPECT_FALSE(processor.HasWildcardBus(kInput));

  struct LegalCase { int nIn, nOut; bool legal; };
  // Counts are totals per direction, and -1 accepts any count. 3-1 matches "1.2-1"; 4-1 fails
  // because the only 4-input configuration has 2 outputs; 5 inputs match nothing.
  const LegalCase legal[] = {{1, 1, true}, {3, 2, true}, {3, 1, true}, {4, 2, true}, {4, 1, false},
                             {2, 1, true}, {1, 2, false}, {-1, 2, true}, {5, -1, false}, {-1, -1, true}};
  for (const LegalCase& c : legal)
    EXPECT_EQ(processor.LegalIO(c.nIn, c.nOut), c.legal) << c.nIn << "-" << c.nOut;

  // Matches bus by bus: {2,1} to {2} is "2.1-2" at index 4, and no configuration has a single
  // 3-channel input bus.
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({2, 1}, {2}), 4);
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({1}, {1}), 0);
  EXPECT_EQ(processor.GetIOConfigWithChanCounts({3}, {2}), -1);
}

TEST(ProcessorIOConfig, WildcardBusOnlyCountsWhenTheFirstConfigurationHasIt) {
  IProcessor wildcardFirst(ConfigWithIO("*.1-2 2-2"));
  EXPECT_EQ(wildcardFirst.GetIOConfig(0)->inputBuses[0].nChannels, kWildcardBusChannels);
  EXPECT_TRUE(wildcardFirst.HasWildcardBus(kInput));
  // With a wildcard first, every input bus reports -1, including bus 1, which is 1 channel wide.
  EXPECT_EQ(wildcardFirst.MaxNChannelsForBus(kInput, 0), -1);
  EXPECT_EQ(wildcardFirst.MaxNChannelsForBus(kInput, 1), -1);
  EXPECT_EQ(wildcardFirst.MaxNChannelsForBus(kOutput, 0), 2);
  // The wildcard bus accepts 6 channels, so configuration 0 matches.
  EXPECT_EQ(wildcardFirst.GetIOConfigWithChanCounts({6, 1}, {2}), 0);

  // A wildcard only in a later configuration is not reported, and the per-bus maximum stays 2.
  IProcessor wildcardLater(ConfigWithIO("2-2 *-2"));
  EXPECT_FALSE(wildcardLater.HasWildcardBus(kInput));
  EXPECT_EQ(wildcardLater.MaxNChannelsForBus(kInput, 0), 2);
}

TEST(ProcessorIOConfig, BusNamesDependOnTheBusCount) {
  struct NameCase { ERoute direction; int bus, nBuses; const char* name; };
  // One bus is named "Input" or "Output"; two input buses are "Main" and "Aux"; the other cases
  // shown add the bus index to the direction's name.
  const NameCase cases[] = {
      {kInput, 0, 1, "Input"},   {kInput, 0, 2, "Main"},      {kInput, 1, 2, "Aux"},
      {kInput, 2, 3, "Input 2"}, {kOutput, 0, 1, "Output"}, {kOutput, 1, 2, "Output 1"},
  };
  IProcessor processor(ConfigWithIO(kVantorIO));
  for (const NameCase& c : cases) {
    std::string name;
    processor.GetBusName(c.direction, c.bus, c.nBuses, name);
    EXPECT_EQ(name, c.name) << c.direction << " " << c.bus << "/" << c.nBuses;
  }
}

}  // namespace
}  // namespace trellis
