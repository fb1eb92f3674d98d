// Vantor's LV2 plug-ins: a stereo one (2.2-2, stereo sidechain) and a mono
// one (1.1-1, mono sidechain), both the same instance; two meters (input,
// and output or gain reduction) of one level per channel.
#include "trellis/lv2/Lv2Edition.h"

namespace trellis::lv2 {

const Edition kEditions[] = {
    {"https://quillmere.audio/plugins/vantor", "Vantor", 5, 2, 2},
    {"https://quillmere.audio/plugins/vantor-mono", "Vantor Mono", 1, 1, 2},
};
const int kEditionCount = static_cast<int>(sizeof(kEditions) / sizeof(kEditions[0]));
const char* const kStateKeyUri = "https://quillmere.audio/plugins/vantor#state";
const char* const kPresetStateKeyUri = "https://quillmere.audio/plugins/vantor#preset-state";

}  // namespace trellis::lv2
