// The converter's contract: all input consumed, output counts exact after the
// initial shortfall, latency queries equal to that shortfall, and a clean filter.
#include "plugin/dsp/PolyphaseResampler.h"

#include "plugin/Oversampler.h"
#include "tests/dsp/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

using quillmere::GetOversamplerQuality;
using quillmere::PolyphaseResampler;

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kFactor = 4;

PolyphaseResampler MakeConverter(int quality, bool up, int maxInLen, int factor = kFactor) {
  const auto q = GetOversamplerQuality(quality);
  return up ? PolyphaseResampler(kHostRate, factor * kHostRate, maxInLen, q.transBandPercent,
                                 q.attenuationDb, q.phase)
            : PolyphaseResampler(factor * kHostRate, kHostRate, maxInLen, q.transBandPercent,
                                 q.attenuationDb, q.phase);
}

// Runs `input` through the converter in calls of the given sizes (cycled).
std::vector<double> Convert(PolyphaseResampler& converter, const std::vector<double>& input,
                        const std::vector<int>& callSizes) {
  std::vector<double> output;
  size_t position = 0;
  for (size_t call = 0; position < input.size(); ++call) {
    const int length = std::min<int>(callSizes[call % callSizes.size()], static_cast<int>(input.size() - position));
    double* produced = nullptr;
    const int count = converter.process(input.data() + position, length, produced);
    output.insert(output.end(), produced, produced + count);
    position += static_cast<size_t>(length);
  }
  return output;
}

double LatencyInInputSamples(const PolyphaseResampler& converter) {
  return converter.getInLenBeforeOutPos(0) + converter.getLatencyFrac();
}

}  // namespace

// After every call the total output is what the ratio gives for the total input,
// less the withheld latency: up conversion returns exactly `factor` per input
// sample once filled, down conversion one per `factor` inputs, never in bursts.
// Factors 2 and 4 run as chains of 2x stages, 3 as one stage; the odd maximum
// length, used in full, checks the sizing of every stage's buffers.
TEST(PolyphaseResampler, OutputCountsFollowTheRatioForAnyCallSize) {
  constexpr int kMaxInLen = 1031;
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> size(1, 300);
  std::vector<int> callSizes = {1, 1, 3, 7, 1, 64, 5, kMaxInLen, 2, 31, kMaxInLen};
  for (int i = 0; i < 40; ++i) callSizes.push_back(size(random));

  for (const int factor : {2, 3, 4}) {
    for (const int quality : {2, 5}) {
      for (const bool up : {true, false}) {
        SCOPED_TRACE(std::string(up ? "up" : "down") + " factor " + std::to_string(factor) + " quality " +
                     std::to_string(quality));
        PolyphaseResampler converter = MakeConverter(quality, up, kMaxInLen, factor);
        const long latency = converter.getInLenBeforeOutPos(0);
        ASSERT_EQ(converter.getLatencyFrac(), 0.0);
        long totalIn = 0, totalOut = 0;
        std::vector<double> input(kMaxInLen, 0.25);
        for (int round = 0; round < 4; ++round) {
          for (const int length : callSizes) {
            double* produced = nullptr;
            const int count = converter.process(input.data(), length, produced);
            ASSERT_LE(count, converter.getMaxOutLen(length));
            totalIn += length;
            totalOut += count;
            // Output position m needs input up to (latency + m / ratio).
            const long expected = up ? std::max(0L, totalIn - latency) * factor
                                     : std::max(0L, (totalIn - latency + factor - 1) / factor);
            ASSERT_EQ(totalOut, expected) << "after " << totalIn << " input samples";
            if (up && totalIn - length >= latency) {
              ASSERT_EQ(count, factor * length);
            }
          }
        }
      }
    }
  }
}

// The latency queries describe the withheld start: putting that many zeros back
// in front of the output gives a stream delayed by exactly that latency, i.e. the
// returned samples themselves are aligned with the input.
// Every stage's delay adds up: chains of 2x stages (factors 2 and 4) and a
// single stage (3) alike.
TEST(PolyphaseResampler, LatencyQueriesMatchMeasuredDelay) {
  for (const int factor : {2, 3, 4}) {
    for (int quality = 0; quality <= 5; ++quality) {
      for (const bool up : {true, false}) {
        SCOPED_TRACE(std::string(up ? "up" : "down") + " factor " + std::to_string(factor) + " quality " +
                     std::to_string(quality));
        PolyphaseResampler converter = MakeConverter(quality, up, 1000, factor);
        const double inRate = up ? kHostRate : factor * kHostRate;
        const double outRate = up ? factor * kHostRate : kHostRate;
        const int outLength = static_cast<int>(outRate * 0.25);  // 25 periods of 100 Hz
        const double latency = LatencyInInputSamples(converter);
        const int withheldOut = static_cast<int>(std::lround(latency * outRate / inRate));
        const int inLength = static_cast<int>((outLength + withheldOut) * inRate / outRate) + 2 * factor;

        const std::vector<double> input = dsptest::Sine(inLength, 100.0 / inRate, 0.5);
        std::vector<double> output(static_cast<size_t>(withheldOut), 0.0);
        const std::vector<double> converted = Convert(converter, input, {1000});
        output.insert(output.end(), converted.begin(), converted.end());

        const std::vector<double> reference = dsptest::Sine(static_cast<int>(output.size()), 100.0 / outRate, 0.5);
        const int periodOut = static_cast<int>(outRate / 100.0);
        const int start = ((withheldOut + static_cast<int>(outRate * 0.05)) / periodOut + 1) * periodOut;
        const int length = static_cast<int>((output.size() - static_cast<size_t>(start)) / periodOut) * periodOut;
        ASSERT_GT(length, 4 * periodOut);
        const double measuredOut = dsptest::MeasureDelay(reference, output, start, length, 100.0 / outRate,
                                                         latency * outRate / inRate);
        EXPECT_NEAR(measuredOut * inRate / outRate, latency, 0.02);
      }
    }
  }
}

// Down conversion must reject everything from the host Nyquist frequency up,
// including just above it, by the requested attenuation; the pass band stays flat.
TEST(PolyphaseResampler, DownConversionRejectsAliasesAndKeepsThePassBand) {
  struct Case {
    int quality;
    double toneHz;
    double expectedDb;  // output level relative to the input tone
    double toleranceDb;
    bool atMost;        // expectedDb is an upper bound
  };
  const Case cases[] = {
      {2, 15000.0, 0.0, 0.01, false},  {2, 21000.0, 0.0, 0.01, false},
      {2, 24500.0, -110.0, 0.0, true}, {2, 40000.0, -110.0, 0.0, true},
      {2, 90000.0, -110.0, 0.0, true}, {3, 15000.0, 0.0, 0.01, false},
      {3, 22500.0, 0.0, 0.01, false},  {3, 24200.0, -140.0, 0.0, true},
      {3, 50000.0, -140.0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("quality " + std::to_string(c.quality) + " tone " + std::to_string(c.toneHz) + " Hz");
    PolyphaseResampler converter = MakeConverter(c.quality, false, 4096);
    const std::vector<double> input = dsptest::Sine(4 * 24000, c.toneHz / (kFactor * kHostRate), 0.5);
    const std::vector<double> output = Convert(converter, input, {4096});
    // Skip the start-up transient; measure the RMS of everything that is left.
    const int start = 4000;
    double sumSquares = 0.0;
    for (size_t n = start; n < output.size(); ++n) sumSquares += output[n] * output[n];
    const double amplitude = std::sqrt(2.0 * sumSquares / static_cast<double>(output.size() - start));
    const double levelDb = dsptest::RatioDb(std::max(amplitude, 1e-300), 0.5);
    if (c.atMost)
      EXPECT_LE(levelDb, c.expectedDb);
    else
      EXPECT_NEAR(levelDb, c.expectedDb, c.toleranceDb);
  }
}

// Up conversion must leave no image of a tone above the host Nyquist frequency.
TEST(PolyphaseResampler, UpConversionLeavesNoImages) {
  struct Case {
    int quality;
    double toneHz;
    double floorDb;
  };
  const Case cases[] = {{2, 1000.0, -110.0}, {2, 15000.0, -110.0}, {3, 1000.0, -140.0}, {3, 15000.0, -140.0}};
  constexpr int kFftSize = 1 << 17;
  for (const Case& c : cases) {
    SCOPED_TRACE("quality " + std::to_string(c.quality) + " tone " + std::to_string(c.toneHz) + " Hz");
    PolyphaseResampler converter = MakeConverter(c.quality, true, 1024);
    const std::vector<double> input = dsptest::Sine(kFftSize / kFactor + 4096, c.toneHz / kHostRate, 0.5);
    const std::vector<double> output = Convert(converter, input, {1024});
    ASSERT_GE(output.size(), static_cast<size_t>(kFftSize + 8192));
    EXPECT_LE(dsptest::WorstSpuriousDb(output, 8192, kFftSize, c.toneHz / (kFactor * kHostRate)), c.floorDb);
  }
}

// clear() returns the converter to its state after construction, including the
// initial shortfall.
TEST(PolyphaseResampler, ClearRestartsLikeANewConverter) {
  std::mt19937 random(99);
  std::normal_distribution<double> noise(0.0, 0.3);
  std::vector<double> junk(3000), signal(5000);
  for (double& x : junk) x = noise(random);
  for (double& x : signal) x = noise(random);
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    PolyphaseResampler used = MakeConverter(2, up, 512);
    PolyphaseResampler fresh = MakeConverter(2, up, 512);
    Convert(used, junk, {37});
    used.clear();
    EXPECT_EQ(Convert(used, signal, {512}), Convert(fresh, signal, {512}));
  }
}

// Instances on several threads asking for the same setting at once share one
// design; another setting gets its own.
TEST(ConverterDesign, OneSharedDesignPerSetting) {
  const auto q = GetOversamplerQuality(1);
  std::vector<std::shared_ptr<const quillmere::ConverterDesign>> designs(4);
  std::vector<std::thread> threads;
  for (auto& design : designs)
    threads.emplace_back(
        [&design, q] { design = quillmere::SharedConverterDesign(kFactor, q.transBandPercent, q.attenuationDb, q.phase); });
  for (auto& thread : threads) thread.join();
  for (const auto& design : designs) EXPECT_EQ(design, designs.front());
  const auto other = GetOversamplerQuality(0);
  EXPECT_NE(quillmere::SharedConverterDesign(kFactor, other.transBandPercent, other.attenuationDb, other.phase),
            designs.front());
}
