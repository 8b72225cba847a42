// CDeviceKeyButtonUI: one key or one LED on a device picture. A button that paints, over its own
// state image, a light picture tinted with the LED's colour and brightness, and the key-set or
// key-unset picture when the key's assignment differs from its default.
#pragma once

#include <cstdint>
#include <string>

#include "ui/button.h"

namespace devices {

class CDeviceKeyButtonUI : public ui::CButtonUI {
 public:
  CDeviceKeyButtonUI();
  // "DeviceKeyButton".
  std::string_view GetClass() const override;

  // Colour 0x00RRGGBB (white is 0xFFFFFF), brightness 0..255 and whether the light picture is
  // painted. Stored only: the page calls this for every LED on each frame and the button shows
  // the values at its next paint.
  void SetLight(uint32_t color, uint32_t brightness, bool on);
  uint32_t GetLightColor() const { return lightColor_; }
  uint32_t GetLightBrightness() const { return lightBrightness_; }
  bool IsLightOn() const { return lightOn_; }
  // false: the key-set picture is painted. Repaints when the value changes.
  void SetKeyDefault(bool isDefault);
  bool IsKeyDefault() const { return keyDefault_; }
  // false: the key-unset picture is painted (nothing in the program changes it).
  bool IsKeyUnset() const { return keyUnset_; }
  // Set by the selection panel; no repaint.
  void SetSelected(bool selected) { selected_ = selected; }
  bool IsSelected() const { return selected_; }

  const std::string& GetLightImage() const { return lightImage_; }
  const std::string& GetKeySetImage() const { return keySetImage_; }
  const std::string& GetKeyUnsetImage() const { return keyUnsetImage_; }

  // "lightimage", "keysetimage", "keyunsetimage"; "gmnametextcolor" is accepted and has no
  // effect. Everything else goes to the button.
  bool SetAttribute(std::string_view name, std::string_view value) override;
  // A double click inside the enabled button: pushed and captured, "dbclick", repaint.
  void DoEvent(ui::TEventUI& event) override;
  void PaintStatusImage(ui::IRender& render) override;

 private:
  std::string lightImage_;
  std::string keySetImage_;
  std::string keyUnsetImage_;
  bool lightOn_ = false;
  uint32_t lightColor_ = 255;
  uint32_t lightBrightness_ = 200;
  bool keyDefault_ = true;
  bool keyUnset_ = true;
  bool selected_ = false;
};

}  // namespace devices
