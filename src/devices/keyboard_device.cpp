#include "devices/keyboard_device.h"

#include "devices/panel_links.h"
#include "plat/json_write_queue.h"

namespace devices {

CTarvolenKeyboardDevice::CTarvolenKeyboardDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kKeyboard);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The listeners post to this class, the preview reads the profile's lighting, and the I/O
// worker's commands may still call into this class (CheckWirelessLink): all stop before the
// profile and the other members go.
CTarvolenKeyboardDevice::~CTarvolenKeyboardDevice() {
  keyReports_.Stop();
  StopEventListeners();
  StopPreview();
  StopIo();
}

std::string_view CTarvolenKeyboardDevice::GetClass() const { return "TarvolenKeyboardDevice"; }

void CTarvolenKeyboardDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
}

int32_t CTarvolenKeyboardDevice::PageDeviceType() const { return device::kTypeKeyboard; }

void CTarvolenKeyboardDevice::SetSelection(int32_t index) {
  CTarvolenUSBDevice::SetSelection(index);
  ShowKeyInPanel(GetKeyPanel(), WorkingKeys(), MacroNames(), index);
}

int32_t CTarvolenKeyboardDevice::SetKeyAssignment(const data::KeyEntry& key) {
  std::vector<data::KeyEntry> keys = WorkingKeys();
  if (!ReplaceKeyAssignment(keys, key)) return 0;
  SetWorkingKeys(keys);
  RefreshKeyCaptions();
  return WriteKeyAssignments(WorkingKeys());
}

void CTarvolenKeyboardDevice::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenKeyboardDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

}  // namespace devices
