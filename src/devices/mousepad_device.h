// CTarvolenMousePadDevice: the lit mousepad's device object and page. This class carries the
// base behaviour and owns the mousepad's profile model; its settings record, power status and
// effects are added on top of it.
#pragma once

#include "data/profile_data.h"
#include "devices/device_object.h"

namespace devices {

class CTarvolenMousePadDevice : public CTarvolenUSBDevice {
 public:
  CTarvolenMousePadDevice();
  ~CTarvolenMousePadDevice() override;
  // "TarvolenMousePadDevice".
  std::string_view GetClass() const override;

  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;
  // The profile's light settings, per-LED entries and custom effect into the live state.
  int32_t ApplyLighting() override;

  data::CBasicProfiledata& Profile() { return profile_; }

 private:
  data::CBasicProfiledata profile_;
};

}  // namespace devices
