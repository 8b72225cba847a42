// CTarvolenKeyboardDevice: the keyboard's device object and page. This class carries the base
// behaviour and owns the keyboard's profile model; the keyboard's own commands, key table and
// lighting effects are added on top of it.
#pragma once

#include "data/profile_data.h"
#include "devices/device_object.h"

namespace devices {

class CTarvolenKeyboardDevice : public CTarvolenUSBDevice {
 public:
  CTarvolenKeyboardDevice();
  ~CTarvolenKeyboardDevice() override;
  // "TarvolenKeyboardDevice".
  std::string_view GetClass() const override;

  // Binds the page (base) and registers the page as a notifier of its window.
  void InitPage() override;
  // Also sets the profile model's device slot index to 0.
  void SetKindOrdinal(int32_t ordinal) override;
  // Also stores the parameters in the profile model's light settings.
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;

  data::CKeyboardProfiledata& Profile() { return profile_; }

 private:
  data::CKeyboardProfiledata profile_;
};

}  // namespace devices
