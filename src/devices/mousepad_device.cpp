#include "devices/mousepad_device.h"

#include "plat/json_write_queue.h"

namespace devices {

CTarvolenMousePadDevice::CTarvolenMousePadDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMousePad);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The preview and the I/O worker stop before the class's members go.
CTarvolenMousePadDevice::~CTarvolenMousePadDevice() {
  StopPreview();
  StopIo();
}

int32_t CTarvolenMousePadDevice::ApplyLighting() { return ApplyProfileLighting(profile_); }

std::string_view CTarvolenMousePadDevice::GetClass() const { return "TarvolenMousePadDevice"; }

void CTarvolenMousePadDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
}

void CTarvolenMousePadDevice::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenMousePadDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

}  // namespace devices
