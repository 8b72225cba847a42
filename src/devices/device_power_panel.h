// CMpDevicePowerUI: the small status panel of a device with a battery or a charging pad. It shows
// battery level, charging state, wireless link and the phone on the charger from the 6-byte
// power status: byte 0 battery percent, 1 charging state (0 powered, 1 charging, 2 on battery),
// 3 wireless flag, 4 (for the main window), 5 phone type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/container.h"

namespace ui {
class CProgressUI;
}

namespace devices {

// Byte positions of the power status.
namespace power_status {
constexpr size_t kSize = 6;
constexpr size_t kBattery = 0;
constexpr size_t kCharging = 1;
constexpr size_t kWireless = 3;
constexpr size_t kMainWindowValue = 4;
constexpr size_t kPhoneType = 5;
constexpr size_t kMaxInput = 64;  // longer input is cut
}  // namespace power_status

class CMpDevicePowerUI : public ui::CHorizontalLayoutUI {
 public:
  CMpDevicePowerUI();
  // "MpDevicePower".
  std::string_view GetClass() const override;
  // The toolkit's activation, then "selectchanged" from the panel when it succeeded.
  bool Activate() override;

  // Device type (2 mouse, 3 mousepad, ...) and the option row's sub-key, from the device manager.
  void SetKind(int32_t kind, int32_t value);
  int32_t GetKind() const { return kind_; }
  int32_t GetKindValue() const { return kindValue_; }
  // Shows or hides "device_power_Layout".
  void ShowPowerLayout(bool show);
  // Shows a power status; at most 64 bytes are taken, shorter input counts as zero-padded.
  void ShowStatus(const uint8_t* bytes, size_t length);

 private:
  // Looks up the named children inside this panel (several panels share the names) and keeps
  // what it found.
  void BindChildren();

  int32_t kind_ = 0;
  int32_t kindValue_ = 0;
  ui::CControlUI* powerLayout_ = nullptr;      // "device_power_Layout"
  ui::CControlUI* powerValue_ = nullptr;       // "device_power_value"
  ui::CControlUI* wirelessLogo_ = nullptr;     // "device_wuxian_logo"
  ui::CProgressUI* powerProgress_ = nullptr;   // "device_Power_progress"
  ui::CControlUI* powerStatus_ = nullptr;      // "device_power_status"
  ui::CControlUI* phoneType_ = nullptr;        // "device_phone_type"
};

}  // namespace devices
