// clap.remote-controls/2: the pages of parameters a host maps onto a controller.
#include <cstring>

#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

void CopyName(char* dest, const std::string& src) {
  std::strncpy(dest, src.c_str(), CLAP_NAME_SIZE - 1);
  dest[CLAP_NAME_SIZE - 1] = '\0';
}

}  // namespace

uint32_t IClapPlugin::remoteControlsCount() noexcept { return static_cast<uint32_t>(mRemoteControlPages.size()); }

bool IClapPlugin::remoteControlsGet(uint32_t pageIndex, clap_remote_controls_page* page) noexcept {
  if (!page || pageIndex >= remoteControlsCount()) return false;
  const RemoteControlPage& source = mRemoteControlPages[pageIndex];
  *page = clap_remote_controls_page{};
  CopyName(page->section_name, source.section);
  // Pages never change, so their index is a stable id.
  page->page_id = pageIndex;
  CopyName(page->page_name, source.name);
  for (int slot = 0; slot < RemoteControlPage::kNumSlots; ++slot) {
    const int paramIdx = source.params[static_cast<size_t>(slot)];
    page->param_ids[slot] = paramIdx >= 0 && paramIdx < NParams() ? static_cast<clap_id>(paramIdx) : CLAP_INVALID_ID;
  }
  page->is_for_preset = false;
  return true;
}

}  // namespace trellis
