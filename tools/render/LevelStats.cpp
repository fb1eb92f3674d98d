// Peak, RMS and windowed gain change.
#include "tools/render/LevelStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmere::render {

// Zero and negative inputs map to minus infinity instead of reaching log10. For example, 0.5 gives
// about -6.02 dB.
double linearToDb(double linear) {
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

// The peak is taken over every channel. The RMS pools all samples of all channels, so with no
// samples both values stay at minus infinity.
LevelSummary measureLevels(const AudioData& audio) {
  double peak = 0.0, sumSquares = 0.0;
  std::size_t count = 0;
  for (const auto& channel : audio.channels) {
    for (double x : channel) {
      peak = std::max(peak, std::fabs(x));
      sumSquares += x * x;
    }
    count += channel.size();
  }
  LevelSummary summary;
  summary.peakDbfs = linearToDb(peak);
  summary.rmsDbfs = count ? linearToDb(std::sqrt(sumSquares / double(count))) : summary.rmsDbfs;
  return summary;
}

namespace {

// RMS over all channels of frames [start, start + count).
double windowRms(const AudioData& audio, std::size_t start, std::size_t count) {
  double sumSquares = 0.0;
  for (const auto& channel : audio.channels)
    for (std::size_t i = start; i < start + count; ++i) sumSquares += channel[i] * channel[i];
  // The sum is divided by frames times channels, so a stereo window pools both sides into one RMS.
  // The caller keeps [start, start + count) within every channel.
  return std::sqrt(sumSquares / double(count * audio.channels.size()));
}

}  // namespace

GainChange measureGainChange(const AudioData& input, const AudioData& output, double windowSeconds,
                             double inputFloorDbfs) {
  GainChange result;
  result.windowSeconds = windowSeconds;
  result.inputFloorDbfs = inputFloorDbfs;
  const std::size_t frames = std::min(input.frameCount(), output.frameCount());
  // The window length comes from the input's sample rate: 0.01 s at 48 kHz is 480 frames. It is
  // never less than one frame.
  const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(windowSeconds * input.sampleRate)));
  // The floor converts to linear: -60 dBFS becomes 0.001.
  const double floorLinear = std::pow(10.0, inputFloorDbfs / 20.0);

  double sum = 0.0;
  std::size_t measuredWindows = 0;
  result.lowestDb = std::numeric_limits<double>::infinity();
  result.highestDb = -std::numeric_limits<double>::infinity();
  // The last window may be shorter than the others. Only frames present in both files are
  // compared.
  for (std::size_t start = 0; start < frames; start += window) {
    const std::size_t count = std::min(window, frames - start);
    const double in = windowRms(input, start, count);
    // A gated window still pushes NaN, so each index of gainDb stays tied to the same time
    // position for the plot.
    if (in < floorLinear) {
      result.gainDb.push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    // A silent output window under a loud input is a very large reduction, not -inf.
    const double gainDb = std::max(linearToDb(windowRms(output, start, count) / in), -120.0);
    result.gainDb.push_back(gainDb);
    result.lowestDb = std::min(result.lowestDb, gainDb);
    result.highestDb = std::max(result.highestDb, gainDb);
    sum += gainDb;
    ++measuredWindows;
  }
  result.measured = measuredWindows > 0;
  if (result.measured) {
    result.averageDb = sum / double(measuredWindows);
  } else {
    // With no window above the floor, lowest and highest are reset from plus and minus infinity to
    // 0, and the average stays at 0.
    result.lowestDb = result.highestDb = 0.0;
  }
  return result;
}

}  // namespace quillmere::render
