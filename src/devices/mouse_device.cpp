/*
 * Sets up the mouse's device object. The constructor binds the profile data and the lighting kind,
 * and the destructor stops background work. Several base-class hooks are forwarded while profile_
 * and the working button list are kept in step. A changed button assignment replaces its entry in
 * workingKeys_, refreshes the captions and writes the whole list to the mouse.
 */
#include "devices/mouse_device.h"

#include "data/data_paths.h"
#include "devices/panel_links.h"
#include "plat/json_write_queue.h"

namespace devices {

CTarvolenMouseDevice::CTarvolenMouseDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMouse);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The listeners, the preview and the I/O worker stop before the class's members go.
CTarvolenMouseDevice::~CTarvolenMouseDevice() {
  // Listeners stop first, then the preview, then the I/O worker.
  StopEventListeners();
  StopPreview();
  StopIo();
}

std::string_view CTarvolenMouseDevice::GetClass() const {
  return "TarvolenMouseDevice";
}

void CTarvolenMouseDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
  if (IRecoilPanel* recoil = FindPagePanel<IRecoilPanel>(this)) {
    recoil->InitPanel(UserDataFolder(), data::DefaultDataFolder());
  }
}

void CTarvolenMouseDevice::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  // Each new kind ordinal resets the profile to slot 0.
  profile_.SetSlotIndex(0);
}

void CTarvolenMouseDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  // The same four words go into the profile's light information.
  profile_.SetLightInfo(w1, w2, w3, w4);
}

void CTarvolenMouseDevice::SetSelection(int32_t index) {
  CTarvolenUSBDevice::SetSelection(index);
  ShowKeyInPanel(GetKeyPanel(), workingKeys_, macroNames_, index);
}

int32_t CTarvolenMouseDevice::SetKeyAssignment(const data::KeyEntry& key) {
  // When ReplaceKeyAssignment reports false, nothing is refreshed or written and 0 is returned.
  if (!ReplaceKeyAssignment(workingKeys_, key)) return 0;
  RefreshKeyCaptions();
  return WriteKeyAssignments(workingKeys_);
}

void CTarvolenMouseDevice::SetFunctionPage(int32_t type) {
  CTarvolenUSBDevice::SetFunctionPage(type);
  // The hint control is hidden on every page change.
  if (ui::CControlUI* hint = FindSubControl("device_tishi_info")) hint->SetVisible(false);
}

}  // namespace devices
