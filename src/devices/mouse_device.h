// CTarvolenMouseDevice: the mouse's device object and page (cable or wireless receiver). This
// class carries the base behaviour and owns the mouse's profile model; the mouse's own commands,
// stages and effects are added on top of it.
#pragma once

#include "data/profile_data.h"
#include "devices/device_object.h"

namespace devices {

class CTarvolenMouseDevice : public CTarvolenUSBDevice {
 public:
  CTarvolenMouseDevice();
  ~CTarvolenMouseDevice() override;
  // "TarvolenMouseDevice".
  std::string_view GetClass() const override;

  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;
  // The profile's light settings, per-LED entries and custom effect into the live state.
  int32_t ApplyLighting() override;

  // The page row's fourth value, handed to mouse pages only by the device manager.
  void SetMouseValue(int32_t value) { mouseValue_ = value; }
  int32_t GetMouseValue() const { return mouseValue_; }

  data::CMouseProfiledata& Profile() { return profile_; }

 private:
  data::CMouseProfiledata profile_;
  int32_t mouseValue_ = 0;
};

}  // namespace devices
