/*
 * Implements the key button's three picture attributes, its double-click notification and its
 * layered paint. SetLight and SetKeyDefault feed the values that PaintStatusImage reads at the
 * next paint.
 */
#include "devices/device_key_button.h"

#include <algorithm>

#include "ui/attributes.h"

namespace devices {

CDeviceKeyButtonUI::CDeviceKeyButtonUI() = default;

std::string_view CDeviceKeyButtonUI::GetClass() const { return "DeviceKeyButton"; }

void CDeviceKeyButtonUI::SetLight(uint32_t color, uint32_t brightness, bool on) {
  lightColor_ = color;
  lightBrightness_ = brightness;
  lightOn_ = on;
}

void CDeviceKeyButtonUI::SetKeyDefault(bool isDefault) {
  // Setting the value it already has returns early, so the button is not repainted for nothing.
  if (keyDefault_ == isDefault) return;
  keyDefault_ = isDefault;
  Invalidate();
}

bool CDeviceKeyButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (ui::EqualsNoCase(name, "lightimage")) {
    lightImage_ = std::string(value);
    Invalidate();
    return true;
  }
  if (ui::EqualsNoCase(name, "keysetimage")) {
    keySetImage_ = std::string(value);
    Invalidate();
    return true;
  }
  if (ui::EqualsNoCase(name, "keyunsetimage")) {
    keyUnsetImage_ = std::string(value);
    Invalidate();
    return true;
  }
  if (ui::EqualsNoCase(name, "gmnametextcolor")) {
    // Older layouts carry it; it is read and has no effect.
    (void)ui::ParseColor(value);
    return true;
  }
  return ui::CButtonUI::SetAttribute(name, value);
}

void CDeviceKeyButtonUI::DoEvent(ui::TEventUI& event) {
  // The double click is handled here and returns before the base button sees it.
  if (event.Type == ui::UiEvent::kDblClick && IsEnabled() && rcItem_.Contains(event.ptMouse)) {
    buttonState_ |= ui::kStatePushed | ui::kStateCaptured;
    NotifyNamed("dbclick");
    Invalidate();
    return;
  }
  ui::CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::PaintStatusImage(ui::IRender& render) {
  ui::CButtonUI::PaintStatusImage(render);
  if (lightOn_ && !lightImage_.empty()) {
    ui::ImageTint tint;
    // The alpha byte is always forced opaque and the colour's high byte is dropped, e.g.
    // 0x12FF8000 becomes 0xFFFF8000.
    tint.color = 0xFF000000u | (lightColor_ & 0x00FFFFFFu);
    // Brightness above 255 is clamped, e.g. 300 paints as 255.
    tint.brightness = static_cast<uint8_t>(std::min<uint32_t>(lightBrightness_, 255));
    tint.on = true;
    DrawImage(render, lightImage_, tint);
  }
  // Paint order is the light, then the unset picture, then the set picture, so the set picture
  // ends up on top.
  if (!keyUnset_ && !keyUnsetImage_.empty()) DrawImage(render, keyUnsetImage_);
  if (!keyDefault_ && !keySetImage_.empty()) DrawImage(render, keySetImage_);
}

}  // namespace devices
