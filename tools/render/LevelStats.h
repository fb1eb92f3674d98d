// Levels for the summary and the plot: peak and RMS of a whole file, and the gain
// change the plug-in applied, measured from the outside as the output RMS over the
// input RMS in short windows. That figure includes everything between input and
// output (compression, makeup, the parallel dry mix, saturation); it is what the
// listener gets, not the compressor's internal gain reduction.
#pragma once

#include "tools/render/AudioFile.h"

#include <limits>
#include <vector>

namespace quillmere::render {

struct LevelSummary {
  double peakDbfs = -std::numeric_limits<double>::infinity();
  double rmsDbfs = -std::numeric_limits<double>::infinity();
};

LevelSummary measureLevels(const AudioData& audio);

struct GainChange {
  double windowSeconds = 0.01;
  double inputFloorDbfs = -60.0;  // quieter windows say nothing about the gain
  std::vector<double> gainDb;     // per window; NaN where the input is below the floor
  bool measured = false;          // at least one window above the floor
  double lowestDb = 0.0;          // the most reduction (most negative change)
  double highestDb = 0.0;
  double averageDb = 0.0;         // mean over the measured windows
};

GainChange measureGainChange(const AudioData& input, const AudioData& output, double windowSeconds = 0.01,
                             double inputFloorDbfs = -60.0);

double linearToDb(double linear);

}  // namespace quillmere::render
