/*
 * Shows a device's power status on its panel. Each ShowStatus copies the raw bytes into a
 * zero-filled buffer and looks up any child controls not yet found. It then sets the battery text
 * and progress bar, the charging icon, the wireless logo (mouse kind only) and the phone-type
 * image (mousepad kind only). SetKind must be called first for either kind-specific part to
 * update.
 */
#include "devices/device_power_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "ui/slider.h"

namespace devices {

namespace {

constexpr int32_t kKindMouse = 2;
constexpr int32_t kKindMousepad = 3;

struct PhoneTypeLook {
  const char* tooltip;
  const char* image;
};
// By status byte 5: 1 iPhone, 2 Samsung, 3 other; anything else: no phone on the charger.
constexpr std::array<PhoneTypeLook, 4> kPhoneTypes = {{
    {"Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
    {"Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
    {"Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
    {"Phone_type_other", "file='power/Phone_type_other.png'"},
}};

}  // namespace

CMpDevicePowerUI::CMpDevicePowerUI() = default;

std::string_view CMpDevicePowerUI::GetClass() const { return "MpDevicePower"; }

bool CMpDevicePowerUI::Activate() {
  if (!ui::CHorizontalLayoutUI::Activate()) return false;
  Notify(ui::NotifyType::kSelectChanged);
  return true;
}

void CMpDevicePowerUI::SetKind(int32_t kind, int32_t value) {
  kind_ = kind;
  kindValue_ = value;
}

void CMpDevicePowerUI::BindChildren() {
  if (!powerLayout_) powerLayout_ = FindSubControl("device_power_Layout");
  if (!powerValue_) powerValue_ = FindSubControl("device_power_value");
  if (!wirelessLogo_) wirelessLogo_ = FindSubControl("device_wuxian_logo");
  if (!powerProgress_) {
    powerProgress_ = dynamic_cast<ui::CProgressUI*>(FindSubControl("device_Power_progress"));
  }
  if (!powerStatus_) powerStatus_ = FindSubControl("device_power_status");
  if (!phoneType_) phoneType_ = FindSubControl("device_phone_type");
}

void CMpDevicePowerUI::ShowPowerLayout(bool show) {
  BindChildren();
  if (powerLayout_) powerLayout_->SetVisible(show);
}

void CMpDevicePowerUI::ShowStatus(const uint8_t* bytes, size_t length) {
  std::array<uint8_t, power_status::kMaxInput> s{};
  // A null pointer or short input leaves the missing bytes at zero, which reads as 0% battery and
  // charging state 0 (powered).
  if (bytes) std::memcpy(s.data(), bytes, std::min(length, s.size()));

  BindChildren();
  // If any child is missing, nothing is updated; BindChildren retries only the missing lookups on
  // the next call.
  if (!powerValue_ || !wirelessLogo_ || !powerProgress_ || !powerStatus_ || !phoneType_) return;

  const int battery = s[power_status::kBattery];
  // The bar is filled inversely to the battery level: 80% sets the value to 20.
  powerProgress_->SetValue(100 - battery);
  char text[16];
  // A byte is at most 255, so "255%" fits easily in 16 chars.
  std::snprintf(text, sizeof text, "%d%s", battery, "%");
  powerValue_->SetText(text);

  const bool wireless = s[power_status::kWireless] != 0;
  if (kind_ == kKindMouse) wirelessLogo_->SetVisible(wireless);

  switch (s[power_status::kCharging]) {
    case 0:
      powerProgress_->SetVisible(true);
      powerStatus_->SetBkImage("file='power/powered.png'");
      break;
    case 1:
      // The progress bar is hidden only while charging wirelessly.
      powerProgress_->SetVisible(!wireless);
      powerStatus_->SetBkImage(wireless ? "file='power/wuxian_powering.png'"
                                        : "file='power/powering.png'");
      break;
    case 2:
      powerProgress_->SetVisible(true);
      powerStatus_->SetBkImage("file='power/power.png'");
      break;
    default:
      break;  // unknown charging states change nothing
  }

  if (kind_ == kKindMousepad) {
    uint8_t phone = s[power_status::kPhoneType];
    // A phone byte of 4 or more, such as 7, falls back to entry 0, the no-device look.
    const PhoneTypeLook& look = phone < kPhoneTypes.size() ? kPhoneTypes[phone] : kPhoneTypes[0];
    phoneType_->SetToolTip(look.tooltip);
    phoneType_->SetBkImage(look.image);
  }
}

}  // namespace devices
