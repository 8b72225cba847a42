#include "devices/mouse_device.h"

#include "plat/json_write_queue.h"

namespace devices {

CTarvolenMouseDevice::CTarvolenMouseDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMouse);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The preview and the I/O worker stop before the class's members go.
CTarvolenMouseDevice::~CTarvolenMouseDevice() {
  StopPreview();
  StopIo();
}

int32_t CTarvolenMouseDevice::ApplyLighting() { return ApplyProfileLighting(profile_); }

std::string_view CTarvolenMouseDevice::GetClass() const { return "TarvolenMouseDevice"; }

void CTarvolenMouseDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
}

void CTarvolenMouseDevice::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenMouseDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

}  // namespace devices
