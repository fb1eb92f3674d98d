// Page order follows a controller's eight knobs from left to right: the level
// controls a user reaches for first, then timing, then colour.
#include "plugin/RemoteControlPages.h"

#include "plugin/ParameterTable.h"

namespace quillmere {

void AddVantorRemoteControlPages(trellis::IClapPlugin& plugin) {
  constexpr int kEmpty = trellis::RemoteControlPage::kEmptySlot;
  plugin.AddRemoteControlPage(
      {"Vantor", "Compressor",
       {kThreshold, kRatio, kAttack, kRelease, kCompensation, kParallel, kImpetus, kDetectorHPF}});
  plugin.AddRemoteControlPage(
      {"Vantor", "Options", {kHiRes, kSidechain, kAutoMakeup, kMeter, kEmpty, kEmpty, kEmpty, kEmpty}});
}

}  // namespace quillmere
