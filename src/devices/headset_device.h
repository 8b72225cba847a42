// CTarvolenZU6533Device: the ZU6533 headset's device object and page. This class carries the
// base behaviour and owns the headset's profile model; audio settings, LED frames and power
// status are added on top of it.
#pragma once

#include "data/profile_data.h"
#include "devices/device_object.h"

namespace devices {

class CTarvolenZU6533Device : public CTarvolenUSBDevice {
 public:
  CTarvolenZU6533Device();
  ~CTarvolenZU6533Device() override;
  // "TarvolenZU6533Device".
  std::string_view GetClass() const override;

  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;
  // The profile's light settings, per-LED entries and custom effect into the live state.
  int32_t ApplyLighting() override;

  data::CZu6533Profiledata& Profile() { return profile_; }

 private:
  data::CZu6533Profiledata profile_;
};

}  // namespace devices
