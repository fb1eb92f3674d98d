// clap.state-context/2: a duplicated instance and a project get the chunk of
// clap.state, both A/B compare settings included; a preset is one setting,
// saved from and loaded into the live compare slot, as every other preset.
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Types a later CLAP may add could ask for a different content; refusing them
// lets the host fall back to clap.state rather than store something unasked for.
bool IsKnownContext(uint32_t contextType) {
  return contextType == CLAP_STATE_CONTEXT_FOR_PRESET || contextType == CLAP_STATE_CONTEXT_FOR_DUPLICATE ||
         contextType == CLAP_STATE_CONTEXT_FOR_PROJECT;
}

}  // namespace

bool IClapPlugin::stateContextSave(const clap_ostream* stream, uint32_t contextType) noexcept {
  return IsKnownContext(contextType) && SaveStateTo(stream, contextType == CLAP_STATE_CONTEXT_FOR_PRESET);
}

bool IClapPlugin::stateContextLoad(const clap_istream* stream, uint32_t contextType) noexcept {
  return IsKnownContext(contextType) && LoadStateFrom(stream, contextType == CLAP_STATE_CONTEXT_FOR_PRESET);
}

}  // namespace trellis
