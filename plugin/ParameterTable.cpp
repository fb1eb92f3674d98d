// The parameter table: continuous parameters are plain linear doubles (not
// stepped, so presets may hold values between steps); switches are enums whose
// values carry display texts.
#include "plugin/ParameterTable.h"

namespace quillmere {

void InitVantorParams(trellis::IEditorDelegate& delegate) {
  delegate.GetParam(kThreshold)->InitDouble("Threshold", 0.0, -60.0, 0.0, 0.1, "dB");

  trellis::IParam& ratio = *delegate.GetParam(kRatio);
  ratio.InitEnum("Ratio", 0, 5);
  ratio.SetDisplayText(0, "4:1");
  ratio.SetDisplayText(1, "8:1");
  ratio.SetDisplayText(2, "12:1");
  ratio.SetDisplayText(3, "20:1");
  ratio.SetDisplayText(4, "All In");

  delegate.GetParam(kCompensation)->InitDouble("Compensation", 0.0, -20.0, 20.0, 0.1, "dB");
  delegate.GetParam(kAttack)->InitDouble("Attack", 20.0, 5.0, 2000.0, 1.0, "uS");
  delegate.GetParam(kRelease)->InitDouble("Release", 250.0, 1.0, 1000.0, 1.0, "mS");
  delegate.GetParam(kParallel)->InitDouble("Parallel", 0.0, 0.0, 100.0, 0.01, "%");

  trellis::IParam& hiRes = *delegate.GetParam(kHiRes);
  hiRes.InitEnum("HiRes", 0, 2, "", trellis::kParamFlagNotAutomatable);
  hiRes.SetDisplayText(0, "Off");
  hiRes.SetDisplayText(1, "On");

  // At its minimum the detector runs unfiltered: the value reads "Off" there
  // (typed "off" in any case, or "10 Hz", selects it); it is stored as 10.
  trellis::IParam& detectorHpf = *delegate.GetParam(kDetectorHPF);
  detectorHpf.InitDouble("Detector HPF", 10.0, 10.0, 200.0, 1.0, "Hz");
  detectorHpf.SetDisplayText(10.0, "Off");

  trellis::IParam& sidechain = *delegate.GetParam(kSidechain);
  sidechain.InitEnum("Sidechain", 0, 2);
  sidechain.SetDisplayText(0, "Off");
  sidechain.SetDisplayText(1, "On");

  delegate.GetParam(kImpetus)->InitDouble("Impetus", 0.0, 0.0, 100.0, 0.01, "%");

  trellis::IParam& autoMakeup = *delegate.GetParam(kAutoMakeup);
  autoMakeup.InitEnum("Auto Makeup", 0, 2);
  autoMakeup.SetDisplayText(0, "Off");
  autoMakeup.SetDisplayText(1, "On");

  trellis::IParam& meter = *delegate.GetParam(kMeter);
  meter.InitEnum("Meter", 0, 2);
  meter.SetDisplayText(0, "Output");
  meter.SetDisplayText(1, "Gain Red.");
}

}  // namespace quillmere
