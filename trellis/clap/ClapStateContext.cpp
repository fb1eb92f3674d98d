// clap.state-context/2: Vantor's state is the same whatever the host keeps it
// for, so a preset, a duplicated instance and a project all get the chunk of
// clap.state.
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
  return IsKnownContext(contextType) && stateSave(stream);
}

bool IClapPlugin::stateContextLoad(const clap_istream* stream, uint32_t contextType) noexcept {
  return IsKnownContext(contextType) && stateLoad(stream);
}

}  // namespace trellis
