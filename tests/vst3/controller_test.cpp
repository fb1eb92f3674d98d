// What a host reads and sets through the controller and the processor's
// set-up calls: the buses and their arrangements, the parameters with their
// titles, units, steps and texts, text entry, and the bypass.
#include <gtest/gtest.h>

#include <cmath>

#include "host/vst3/Text.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

// Both arrangements are checked on one instance, so the second Arrange must replace the first. The
// sidechain follows the main bus's width and is an aux bus that is not active by default.
TEST(Vst3Buses, MainStereoOrMonoWithAnInactiveSidechainOfTheSameWidth) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IComponent* component = plugin->component();
  IAudioProcessor* processor = plugin->processor();
  // Two audio inputs (main and sidechain), one audio output, and no event buses.
  EXPECT_EQ(component->vtbl->getBusCount(component, kAudio, kInput), 2);
  EXPECT_EQ(component->vtbl->getBusCount(component, kAudio, kOutput), 1);
  EXPECT_EQ(component->vtbl->getBusCount(component, kEvent, kInput), 0);
  EXPECT_EQ(component->vtbl->getBusCount(component, kEvent, kOutput), 0);

  struct Expected {
    BusDirection dir;
    int32_t index;
    const char* name;
    BusType type;
    uint32_t flags;
  };
  const Expected buses[] = {{kInput, 0, "Input", kMain, kDefaultActive},
                            {kInput, 1, "Sidechain", kAux, 0},
                            {kOutput, 0, "Output", kMain, kDefaultActive}};
  // After each Arrange, every bus, the sidechain included, reports a channel count and an
  // arrangement matching it.
  for (const auto& [arrangement, channels] : {std::pair{kArrStereo, 2}, std::pair{kArrMono, 1}}) {
    ASSERT_TRUE(plugin->Arrange(arrangement));
    for (const Expected& e : buses) {
      SCOPED_TRACE(e.name);
      BusInfo bus{};
      ASSERT_EQ(component->vtbl->getBusInfo(component, kAudio, e.dir, e.index, &bus), kResultOk);
      EXPECT_EQ(vst3Host::ReadText(bus.name), e.name);
      EXPECT_EQ(bus.busType, e.type);
      EXPECT_EQ(bus.flags, e.flags);
      EXPECT_EQ(bus.channelCount, channels);
      SpeakerArrangement got = 0;
      ASSERT_EQ(processor->vtbl->getBusArrangement(processor, e.dir, e.index, &got), kResultOk);
      EXPECT_EQ(got, arrangement);
    }
  }
  BusInfo bus{};
  // Indices past the last bus, and any event bus, are refused.
  EXPECT_NE(component->vtbl->getBusInfo(component, kAudio, kInput, 2, &bus), kResultOk);
  EXPECT_NE(component->vtbl->getBusInfo(component, kAudio, kOutput, 1, &bus), kResultOk);
  EXPECT_NE(component->vtbl->getBusInfo(component, kEvent, kInput, 0, &bus), kResultOk);
  EXPECT_EQ(processor->vtbl->canProcessSampleSize(processor, kSample32), kResultTrue);
  EXPECT_EQ(processor->vtbl->canProcessSampleSize(processor, kSample64), kResultTrue);
  // 2 is neither the 32- nor the 64-bit sample size, so it is refused with kResultFalse rather
  // than an error.
  EXPECT_EQ(processor->vtbl->canProcessSampleSize(processor, 2), kResultFalse);
}

TEST(Vst3Buses, OtherArrangementsAreRefusedAndChangeNothing) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IAudioProcessor* processor = plugin->processor();
  // Starting from mono means a refused request that still took effect would show as a changed
  // output arrangement.
  ASSERT_TRUE(plugin->Arrange(kArrMono));
  struct Request {
    const char* name;
    std::vector<SpeakerArrangement> ins, outs;
  };
  const SpeakerArrangement surround = 0x3F;  // 5.1
  const Request refused[] = {
      {"5.1", {surround, surround}, {surround}},
      {"stereo in, mono out", {kArrStereo, kArrStereo}, {kArrMono}},
      {"mono main, stereo sidechain", {kArrMono, kArrStereo}, {kArrMono}},
      {"empty", {kArrEmpty, kArrEmpty}, {kArrEmpty}},
      {"three inputs", {kArrStereo, kArrStereo, kArrStereo}, {kArrStereo}},
      {"two outputs", {kArrStereo, kArrStereo}, {kArrStereo, kArrStereo}},
      {"centre speaker for mono", {0x4, 0x4}, {0x4}},
  };
  for (const Request& r : refused) {
    SCOPED_TRACE(r.name);
    // Copied because setBusArrangements takes non-const arrays.
    auto ins = r.ins;
    auto outs = r.outs;
    EXPECT_EQ(processor->vtbl->setBusArrangements(processor, ins.data(), static_cast<int32_t>(ins.size()), outs.data(),
                                                  static_cast<int32_t>(outs.size())),
              kResultFalse);
    SpeakerArrangement got = 0;
    ASSERT_EQ(processor->vtbl->getBusArrangement(processor, kOutput, 0, &got), kResultOk);
    EXPECT_EQ(got, kArrMono);
  }
  // Null arrays with non-zero counts are refused the same way.
  EXPECT_EQ(processor->vtbl->setBusArrangements(processor, nullptr, 2, nullptr, 1), kResultFalse);
  // Not while active.
  ASSERT_TRUE(plugin->Setup(48000.0, 512));
  ASSERT_TRUE(plugin->Activate(true));
  // Arrangements are fixed while active, even a legal stereo one.
  EXPECT_FALSE(plugin->Arrange(kArrStereo));
}

TEST(Vst3Parameters, TitlesUnitsStepsFlagsAndDefaults) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  // Fourteen: the twelve instance parameters by index, then kBypass and kProgram.
  ASSERT_EQ(controller->vtbl->getParameterCount(controller), 14);
  struct Expected {
    ParamID id;
    const char* title;
    const char* units;
    int32_t steps;
    int32_t flags;
    double defaultNormalized;
  };
  // HiRes is listed without kCanAutomate, unlike the other switches, so hosts cannot automate it.
  const int32_t automate = kCanAutomate;
  const int32_t list = kCanAutomate | kIsList;
  const Expected table[] = {
      {kThreshold, "Threshold", "dB", 0, automate, 1.0},
      {kRatio, "Ratio", "", 4, list, 0.0},
      {kCompensation, "Compensation", "dB", 0, automate, 0.5},
      {kAttack, "Attack", "uS", 0, automate, 15.0 / 1995.0},
      {kRelease, "Release", "mS", 0, automate, 249.0 / 999.0},
      {kParallel, "Parallel", "%", 0, automate, 0.0},
      {kHiRes, "HiRes", "", 1, kIsList, 0.0},
      {kDetectorHPF, "Detector HPF", "Hz", 0, automate, 0.0},
      {kSidechainSwitch, "Sidechain", "", 1, list, 0.0},
      {kImpetus, "Impetus", "%", 0, automate, 0.0},
      {kAutoMakeup, "Auto Makeup", "", 1, list, 0.0},
      {kMeter, "Meter", "", 1, list, 0.0},
      {kBypass, "Bypass", "", 1, kCanAutomate | kIsBypass, 0.0},
      {kProgram, "Program", "", 94, kCanAutomate | kIsList | kIsProgramChange, 0.0},
  };
  // Index and id coincide for the first twelve entries; indices 12 and 13 map to ids 1000 and
  // 1001.
  for (int32_t i = 0; i < 14; ++i) {
    const Expected& e = table[i];
    SCOPED_TRACE(e.title);
    ParameterInfo info{};
    ASSERT_EQ(controller->vtbl->getParameterInfo(controller, i, &info), kResultOk);
    EXPECT_EQ(info.id, e.id);
    EXPECT_EQ(vst3Host::ReadText(info.title), e.title);
    EXPECT_EQ(vst3Host::ReadText(info.units), e.units);
    EXPECT_EQ(info.stepCount, e.steps);
    EXPECT_EQ(info.flags, e.flags);
    EXPECT_NEAR(info.defaultNormalizedValue, e.defaultNormalized, 1e-12);
    EXPECT_EQ(info.unitId, kRootUnitId);
    // A fresh instance holds its defaults.
    EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, e.id), e.defaultNormalized, 1e-12);
  }
  ParameterInfo info{};
  // Valid indices run from 0 to 13, so both neighbours outside give kInvalidArgument.
  EXPECT_EQ(controller->vtbl->getParameterInfo(controller, 14, &info), kInvalidArgument);
  EXPECT_EQ(controller->vtbl->getParameterInfo(controller, -1, &info), kInvalidArgument);
}

TEST(Vst3Parameters, ValueTextsAndTextEntry) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  struct Text {
    ParamID id;
    double normalized;
    const char* text;
  };
  // Ratio's four steps give five normalized values (0, 0.25, 0.5, 0.75, 1.0), each with its own
  // text. Every value here sits exactly on a step, so the round trip can return it unchanged.
  const Text texts[] = {
      {kThreshold, 0.5, "-30.0"}, {kThreshold, 1.0, "0.0"},    {kRatio, 0.0, "4:1"},
      {kRatio, 0.25, "8:1"},      {kRatio, 0.5, "12:1"},       {kRatio, 0.75, "20:1"},
      {kRatio, 1.0, "All In"},    {kHiRes, 0.0, "Off"},        {kHiRes, 1.0, "On"},
      {kDetectorHPF, 0.0, "Off"}, {kSidechainSwitch, 1.0, "On"}, {kAutoMakeup, 0.0, "Off"},
      {kMeter, 0.0, "Output"},    {kMeter, 1.0, "Gain Red."},  {kBypass, 1.0, "On"},
      {kBypass, 0.0, "Off"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(plugin->ValueText(t.id, t.normalized), t.text);
    // And back: the text names the value it came from.
    String128 entry{};
    vst3Host::WriteText(entry, 128, t.text);
    double back = -1.0;
    ASSERT_EQ(controller->vtbl->getParamValueByString(controller, t.id, entry, &back), kResultOk);
    EXPECT_NEAR(back, t.normalized, 1e-9);
  }
  struct Entry {
    ParamID id;
    const char* text;
    double normalized;
  };
  // Threshold is linear from -60 dB at 0 to 0 dB at 1, so -12 dB is 48 / 60 = 0.8. Leading spaces
  // and a unit suffix are accepted, -100 lies below the range and comes back as 0.0, and "10 Hz"
  // gives the same 0.0 as "off".
  const Entry entries[] = {
      {kThreshold, "-12", 0.8}, {kThreshold, " -12 dB", 0.8}, {kThreshold, "-100", 0.0},
      {kDetectorHPF, "off", 0.0}, {kDetectorHPF, "10 Hz", 0.0}, {kDetectorHPF, "200", 1.0},
      {kRatio, "All In", 1.0},  {kParallel, "50", 0.5},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.text);
    String128 entry{};
    vst3Host::WriteText(entry, 128, e.text);
    double value = -1.0;
    ASSERT_EQ(controller->vtbl->getParamValueByString(controller, e.id, entry, &value), kResultOk);
    EXPECT_NEAR(value, e.normalized, 1e-9);
  }
  // Refused: text that is no number, a ratio that is not one of the five steps, a bypass text
  // other than On or Off, and an id the instance lacks.
  for (const auto& [id, text] : {std::pair<ParamID, const char*>{kThreshold, "loud"}, {kRatio, "3:1"}, {kBypass, "maybe"},
                                 {77, "1"}}) {
    SCOPED_TRACE(text);
    String128 entry{};
    vst3Host::WriteText(entry, 128, text);
    double value = -1.0;
    EXPECT_NE(controller->vtbl->getParamValueByString(controller, id, entry, &value), kResultOk);
  }
  // Plain and normalized values convert both ways.
  EXPECT_NEAR(controller->vtbl->normalizedParamToPlain(controller, kThreshold, 0.25), -45.0, 1e-9);
  EXPECT_NEAR(controller->vtbl->plainParamToNormalized(controller, kThreshold, -45.0), 0.25, 1e-9);
  // Ratio's plain value is its step index, and a step converts back as step / 4, so 0.6 becomes
  // step 3 and returns as 0.75.
  EXPECT_EQ(controller->vtbl->normalizedParamToPlain(controller, kRatio, 0.6), 3.0);  // floor(0.6 * 5)
  EXPECT_EQ(controller->vtbl->plainParamToNormalized(controller, kRatio, 3.0), 0.75);
}

TEST(Vst3Parameters, HostValuesReachTheInstanceAndReadBack) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  // Inactive: at once.
  EXPECT_EQ(controller->vtbl->setParamNormalized(controller, kThreshold, 0.25), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.25, 1e-12);
  EXPECT_EQ(controller->vtbl->setParamNormalized(controller, kRatio, 0.45), kResultOk);
  // 0.45 * 5 = 2.25 floors to step 2, stored as 2 / 4 = 0.5. The controller keeps the snapped
  // value, not the one sent.
  EXPECT_EQ(controller->vtbl->getParamNormalized(controller, kRatio), 0.5);  // step floor(0.45 * 5) = 2
  // NaN is refused and changes nothing.
  EXPECT_NE(controller->vtbl->setParamNormalized(controller, kThreshold, NAN), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.25, 1e-12);
  // Active: with the next block.
  ASSERT_TRUE(plugin->Setup(48000.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  ASSERT_TRUE(plugin->Process(true));
  EXPECT_EQ(controller->vtbl->setParamNormalized(controller, kThreshold, 0.75), kResultOk);
  // A default Block32 is stereo, realtime and 32-bit with the sidechain wired, matching the set-up
  // above.
  Block32 block(2, 256);
  ASSERT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &block.data), kResultOk);
  EXPECT_NEAR(controller->vtbl->getParamNormalized(controller, kThreshold), 0.75, 1e-12);
}

// The bypass keeps the latency: the output is the input delayed by what
// getLatencySamples reports, after a short fade, and the instance follows.
TEST(Vst3Bypass, OutputIsTheInputDelayedByTheLatency) {
  for (bool hiRes : {false, true}) {
    SCOPED_TRACE(hiRes ? "HiRes" : "plain");
    auto plugin = MakePlugin();
    ASSERT_TRUE(plugin);
    IEditController* controller = plugin->controller();
    // Threshold 0.3 is -42 dB, low enough that the compressor clearly works on the program before
    // the bypass.
    ASSERT_EQ(controller->vtbl->setParamNormalized(controller, kThreshold, 0.3), kResultOk);
    ASSERT_EQ(controller->vtbl->setParamNormalized(controller, kHiRes, hiRes ? 1.0 : 0.0), kResultOk);
    ASSERT_TRUE(plugin->Setup(48000.0, 512));
    ASSERT_TRUE(plugin->Activate(true));
    ASSERT_TRUE(plugin->Process(true));
    const uint32_t latency = plugin->processor()->vtbl->getLatencySamples(plugin->processor());
    // Only HiRes adds latency, so the bypassed output is the input itself in one case and a
    // delayed copy in the other.
    EXPECT_EQ(latency > 0, hiRes);
    const std::vector<float> program = Program(48000, 3);
    Block32 block(2, 512);
    vst3Host::ParameterChanges changes;
    std::vector<float> out;
    // Whole blocks only: 93 blocks cover 47616 of the 48000 frames, and the rest is never
    // processed. Both channels get the same program, and only channel 0 is kept.
    for (size_t pos = 0; pos + 512 <= program.size(); pos += 512) {
      for (int c = 0; c < 2; ++c) std::copy_n(program.begin() + static_cast<long>(pos), 512, block.in[c].begin());
      changes.clear();
      // The bypass arrives in the block starting at 8192, at offset 100 (frame 8292), and nothing
      // turns it off again.
      if (pos == 8192) changes.add(kBypass, 100, 1.0);
      // Wire clears inputParameterChanges, so the changes are attached after it on every block, as
      // an empty list on all but one.
      block.Wire(512);
      block.data.inputParameterChanges = changes.get();
      ASSERT_EQ(plugin->processor()->vtbl->process(plugin->processor(), &block.data), kResultOk);
      out.insert(out.end(), block.out[0].begin(), block.out[0].end());
    }
    EXPECT_EQ(controller->vtbl->getParamNormalized(controller, kBypass), 1.0);
    // Switching the bypass leaves the latency unchanged.
    EXPECT_EQ(plugin->processor()->vtbl->getLatencySamples(plugin->processor()), latency);
    // Well after the fade, the delayed input, exactly.
    for (size_t i = 16384; i < out.size(); ++i) ASSERT_EQ(out[i], program[i - latency]) << i;
    // Before it, the compressor's own output.
    double difference = 0.0;
    // This window ends before frame 8292, so a difference over 0.01 shows the compressor was
    // acting before the bypass.
    for (size_t i = 4096; i < 8192; ++i) difference = std::max(difference, std::fabs(double(out[i]) - program[i - latency]));
    EXPECT_GT(difference, 0.01);
  }
}

// A HiRes switch changes the latency on the audio thread; the host hears of
// it at its next main-thread call, as restartComponent(kLatencyChanged), and
// getLatencySamples then says the new latency.
TEST(Vst3Latency, HiResSwitchesAreReportedAsLatencyChanges) {
  auto plugin = MakePlugin();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->Setup(48000.0, 256));
  ASSERT_TRUE(plugin->Activate(true));
  ASSERT_TRUE(plugin->Process(true));
  IAudioProcessor* processor = plugin->processor();
  // With HiRes at its default of off, an active instance reports zero latency.
  EXPECT_EQ(processor->vtbl->getLatencySamples(processor), 0u);
  auto restarts = [&] {
    int n = 0;
    for (const auto& call : plugin->handler().calls)
      if (call.what == "restart" && (static_cast<int>(call.value) & kLatencyChanged)) ++n;
    return n;
  };
  Block32 block(2, 256);
  vst3Host::ParameterChanges changes;
  // HiRes is switched on and then back off, each time sent only with the first of 40 blocks.
  for (const double hiRes : {1.0, 0.0}) {
    changes.clear();
    changes.add(kHiRes, 0, hiRes);
    const int before = restarts();
    for (int b = 0; b < 40; ++b) {
      block.Wire(256);
      // Later blocks carry no change list at all, so the switch is not sent again.
      block.data.inputParameterChanges = b == 0 ? changes.get() : nullptr;
      ASSERT_EQ(processor->vtbl->process(processor, &block.data), kResultOk);
    }
    // The audio thread only marks the change; the restart reaches the host at this call.
    ASSERT_TRUE(plugin->GetState());  // a main-thread call
    EXPECT_EQ(restarts(), before + 1);
    EXPECT_EQ(processor->vtbl->getLatencySamples(processor) > 0, hiRes > 0.5);
    // A second main-thread call with no new change must not report again.
    ASSERT_TRUE(plugin->GetState());
    EXPECT_EQ(restarts(), before + 1) << "told once";
  }
}

}  // namespace
}  // namespace vst3Test
