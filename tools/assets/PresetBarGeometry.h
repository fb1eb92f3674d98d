// The preset bar in the editor's top strip: a dark window like the counters',
// a "previous" and a "next" button at its ends and the preset's name between
// them (the name is drawn by the editor). Kept apart from the table of the
// original bitmaps, whose checks cover the controls they place.
#pragma once

#include "tools/assets/ArtworkGeometry.h"

namespace quillmere::art {

inline constexpr BitmapSpec kPresetBarBitmap{"presetbar.png", 96, 17, 1, 0};
// Top-left corner in the editor, right of the version text and left of the
// detector filter's label.
inline constexpr int kPresetBarXPt = 234;
inline constexpr int kPresetBarYPt = 3;
// Width of each arrow button at the ends of the bar.
inline constexpr double kPresetBarButtonWidthPt = 14.0;
// Where the bar sits: pictures of the editor show it there, not the background.
inline constexpr RectPt kPresetBarArea{kPresetBarXPt, kPresetBarYPt, kPresetBarXPt + kPresetBarBitmap.frameWidthPt,
                                       kPresetBarYPt + kPresetBarBitmap.frameHeightPt};

} // namespace quillmere::art
