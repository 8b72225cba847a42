#include "devices/keyboard_device.h"

namespace devices {

CTarvolenKeyboardDevice::CTarvolenKeyboardDevice() { BindProfileData(&profile_); }

CTarvolenKeyboardDevice::~CTarvolenKeyboardDevice() = default;

std::string_view CTarvolenKeyboardDevice::GetClass() const { return "TarvolenKeyboardDevice"; }

void CTarvolenKeyboardDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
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
