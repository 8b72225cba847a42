#include "devices/headset_device.h"

namespace devices {

CTarvolenZU6533Device::CTarvolenZU6533Device() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kHeadset);
}

CTarvolenZU6533Device::~CTarvolenZU6533Device() { StopPreview(); }

int32_t CTarvolenZU6533Device::ApplyLighting() { return ApplyProfileLighting(profile_); }

std::string_view CTarvolenZU6533Device::GetClass() const { return "TarvolenZU6533Device"; }

void CTarvolenZU6533Device::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
}

void CTarvolenZU6533Device::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenZU6533Device::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

}  // namespace devices
