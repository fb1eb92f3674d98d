// clap.param-indication/4: the host's controller mappings and automation
// states, shown over the parameters' controls.
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Reorders clap_color's channels into IColor's alpha-first constructor.
gfx::IColor ToColor(const clap_color& c) { return gfx::IColor(c.alpha, c.red, c.green, c.blue); }

// Without a colour from the host, each automation state has its own.
gfx::IColor AutomationColor(uint32_t state) {
  // Playing, recording and overriding each get a fixed colour; every other state falls through to
  // the grey-blue default.
  switch (state) {
    case CLAP_PARAM_INDICATION_AUTOMATION_PLAYING: return gfx::IColor(255, 70, 200, 90);
    case CLAP_PARAM_INDICATION_AUTOMATION_RECORDING: return gfx::IColor(255, 230, 50, 40);
    case CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING: return gfx::IColor(255, 245, 150, 30);
    default: return gfx::IColor(255, 130, 150, 175);
  }
}

}  // namespace

// Starts from the stored indication so the automation part set by the other call is kept; the
// label and description the host sends are not used.
void IClapPlugin::paramIndicationSetMapping(clap_id paramId, bool hasMapping, const clap_color* color, const char*,
                                            const char*) noexcept {
  if (!IsValidParamId(paramId)) return;
  gfx::ParamIndication indication = ParamIndicationOf(static_cast<int>(paramId));
  indication.mapped = hasMapping;
  // Without a host colour a mapping is drawn in a fixed blue; this colour is also written when
  // hasMapping is false.
  indication.mappingColor = color ? ToColor(*color) : gfx::IColor(255, 90, 170, 255);
  SetParamIndication(static_cast<int>(paramId), indication);
}

void IClapPlugin::paramIndicationSetAutomation(clap_id paramId, uint32_t automationState,
                                               const clap_color* color) noexcept {
  // A state above OVERRIDING is rejected and leaves the previous indication in place.
  if (!IsValidParamId(paramId) || automationState > CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING) return;
  gfx::ParamIndication indication = ParamIndicationOf(static_cast<int>(paramId));
  indication.automation = static_cast<int>(automationState);
  indication.automationColor = color ? ToColor(*color) : AutomationColor(automationState);
  SetParamIndication(static_cast<int>(paramId), indication);
}

}  // namespace trellis
